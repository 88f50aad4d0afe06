// The per-frame world step: the controls of the turn, the camera, dragging,
// and one step of the simulation (the generation cycle while unattended,
// physics during play).
#include "world/World.h"

#include "world/Controls.h"
#include "world/Scenery.h"

void CWorld::Step() { Step(ReadControls()); }

void CWorld::Step(WorldControls controls)
{
    if (replay.active) {
        // A replay runs as the generation ran: only the view and the pause are the user's.
        controls.escape = controls.raiseRenderFrequency = controls.lowerRenderFrequency = false;
        controls.rightClicked = controls.rightHeld = controls.leftClicked = false;
    }
    if (controls.togglePause)
        paused = !paused;
    // The replayed generation has ended: it stays on its last step.
    if (replay.active && generation >= replay.generation)
        paused = true;
    scenery->BeginStep();

    if (!controls.control && controls.hasMouse) {
        if (controls.leftHeld)
            camera.Pan(controls.cursorDeltaX, controls.cursorDeltaY);
        camera.Zoom(controls.wheel);
    }
    // Home brings back a tank zoomed to a speck or panned out of sight.
    if (controls.resetView)
        camera = CCamera{};
    if (controls.toggleOverlay)
        overlayShown = !overlayShown;

    if (!paused && drawFlag)
        scenery->StepWater();

    StepDrag(controls);
    if (playMode)
        StepPlay(controls);
    else
        StepUnattended(controls);

    scenery->EndStep();
}
