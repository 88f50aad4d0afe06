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
        for (Control c : {Control::ESCAPE, Control::RAISE_RENDER_FREQUENCY, Control::LOWER_RENDER_FREQUENCY})
            controls.keys.on[static_cast<std::size_t>(c)] = false;
        controls.rightClicked = controls.rightHeld = controls.leftClicked = false;
    }
    if (controls.keys[Control::TOGGLE_PAUSE])
        paused = !paused;
    // The replayed generation has ended: it stays on its last step.
    if (replay.active && generation >= replay.generation)
        paused = true;
    scenery->BeginStep();

    if (!controls.keys[Control::MODIFIER] && controls.hasMouse) {
        if (controls.leftHeld)
            camera.Pan(controls.cursorDeltaX, controls.cursorDeltaY);
        camera.Zoom(controls.wheel);
    }
    // Home brings back a tank zoomed to a speck or panned out of sight.
    if (controls.keys[Control::RESET_VIEW])
        camera = CCamera{};
    if (controls.keys[Control::TOGGLE_OVERLAY])
        overlayShown = !overlayShown;

    if (!paused && drawFlag)
        scenery->StepWater();

    StepDrag(controls);
    if (playMode)
        StepPlay(controls);
    else
        StepUnattended(controls);

    StepSelection(controls);
    scenery->EndStep();
}
