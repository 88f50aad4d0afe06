// The per-frame world step: the controls of the turn, the camera, dragging,
// and one step of the simulation (the generation cycle while unattended,
// physics during play).
#include "world/World.h"

#include "world/Controls.h"
#include "world/Scenery.h"

void CWorld::Step()
{
    const WorldControls controls = ReadControls();
    if (controls.keys[Control::TOGGLE_PAUSE])
        paused = !paused;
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

    scenery->EndStep();
}
