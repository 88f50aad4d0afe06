// The play phase's step: Ctrl and a left click set the goal under the
// cursor, Esc sends every creature back to the centre, and unless paused
// every creature takes its physics step.
#include "world/World.h"

#include "world/Controls.h"

void CWorld::StepPlay(const WorldControls& controls)
{
    if (controls.keys[Control::MODIFIER] && controls.leftClicked) {
        const D3DXVECTOR3 point = camera.ToWorld(controls.cursor.x, controls.cursor.y);
        SetGoal(GoalPoint{point.x, point.y, 0.0f, GOAL_ENERGY});
    }
    if (controls.keys[Control::ESCAPE])
        ResetPositions();
    if (!paused) {
        stepClock += 1.0f;
        for (CCreature& creature : creatures)
            creature.PhysicsStep(goals, stepClock, *scenery);
        ObservePlayStep(statistics.play, creatures, stepClock);
    }
}
