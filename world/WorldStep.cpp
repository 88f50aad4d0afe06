// The per-frame world step: input, camera, dragging, and one step of the
// simulation (the generation cycle while unattended, physics during play).
#include "world/World.h"

#include "app/Device.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/MatrixOps.h"
#include "engine/services/InputDeviceSet.h"
#include "engine/services/Keyboard.h"
#include "engine/services/Mouse.h"
#include "world/Scenery.h"

namespace {

// Mouse buttons the world reads (keys by their DIK_ codes).
constexpr int BUTTON_LEFT = 0;
constexpr int BUTTON_RIGHT = 1;

constexpr float PICK_RADIUS_SHARE = 0.5f; // a creature is picked within half its radius
constexpr GoalPoint PLAY_START_GOAL = {0.45f, 0.45f, 0.0f, GOAL_ENERGY};

// A zoom step multiplies the pan by up to about ±11, so turning the wheel far
// back and forth would grow it without end; held within ±MAX_PAN, it stays
// finite and ordinary pans are untouched.
float BoundedPan(float value)
{
    if (value > MAX_PAN)
        return MAX_PAN;
    if (value < -MAX_PAN)
        return -MAX_PAN;
    return value;
}

} // namespace

CMouse* CWorld::Mouse() { return currentInputDeviceSet ? currentInputDeviceSet->GetMouse() : nullptr; }

CKeyboard* CWorld::Keyboard() { return currentInputDeviceSet ? currentInputDeviceSet->GetKeyboard() : nullptr; }

D3DXVECTOR3 CWorld::MouseToWorld() const
{
    const CMouse* mouse = Mouse();
    const float cx = mouse ? mouse->cursorX : 0.0f;
    const float cy = mouse ? mouse->cursorY : 0.0f;
    D3DXVECTOR3 point;
    point.x = (cx + pan.x) / zoom;
    point.y = (cy + pan.y) / zoom;
    point.z = (0.0f + pan.z) / zoom;
    return point;
}

int CWorld::PickCreature() const
{
    const D3DXVECTOR3 cursor = MouseToWorld();
    for (std::size_t i = 0; i < creatures.size(); ++i) {
        const CCreature& creature = creatures[i];
        const float dx = creature.transform._41 - cursor.x;
        const float dy = creature.transform._42 - cursor.y;
        const float dz = creature.transform._43 - cursor.z;
        const float reach = PICK_RADIUS_SHARE * creature.Radius();
        if (dx * dx + dy * dy + dz * dz <= reach * reach)
            return static_cast<int>(i);
    }
    return -1;
}

void CWorld::SetView(bool withPan, bool withZoom) const
{
    D3DXVECTOR3 t{};
    if (withPan) {
        D3DXVECTOR3 scaled;
        D3DXVec3TransformNormal(&scaled, static_cast<const D3DXVECTOR3*>(&pan),
                                static_cast<const D3DXMATRIX*>(&screenScaleMatrix));
        t.x = -scaled.x;
        t.y = -scaled.y;
        t.z = -scaled.z;
    }
    D3DXVECTOR3 s;
    s.x = withZoom ? zoom : 1.0f;
    s.y = withZoom ? zoom : 1.0f;
    s.z = 1.0f;
    const D3DXQUATERNION identity = {0.0f, 0.0f, 0.0f, 1.0f};
    D3DXMATRIX view;
    ComposeTransform(&view, &identity, &t, &s);
    if (IDirect3DDevice8* device = GetD3DDevice())
        device->SetTransform(D3DTS_VIEW, &view);
}

void CWorld::Step()
{
    CMouse* mouse = Mouse();
    CKeyboard* keyboard = Keyboard();
    if (mouse)
        mouse->SetClipRect(GetMainWindow());
    const bool esc = keyboard && keyboard->WasPressed(DIK_ESCAPE);
    if (keyboard && keyboard->WasPressed(DIK_SPACE))
        paused = !paused;
    scenery->BeginStep();

    const bool control = keyboard && keyboard->IsDown(DIK_LCONTROL);
    if (!control && mouse) {
        if (mouse->IsDown(BUTTON_LEFT)) {
            pan.x = pan.x - mouse->cursorDeltaX;
            pan.y = pan.y - mouse->cursorDeltaY;
        }
        const float old = zoom;
        zoom = zoom + ZOOM_PER_WHEEL_UNIT * static_cast<float>(mouse->GetDeltaZ());
        if (zoom > MAX_ZOOM)
            zoom = MAX_ZOOM;
        else if (zoom < MIN_ZOOM)
            zoom = MIN_ZOOM;
        const float f = zoom + 1.0f - old;
        pan.x = BoundedPan(pan.x * f);
        pan.y = BoundedPan(pan.y * f);
        pan.z = BoundedPan(pan.z * f);
    }
    // Home brings back a tank zoomed to a speck or panned out of sight.
    if (keyboard && keyboard->WasPressed(DIK_HOME)) {
        zoom = 1.0f;
        pan = {};
    }
    if (keyboard && keyboard->WasPressed(DIK_F1))
        overlayShown = !overlayShown;

    if (!paused && drawFlag)
        scenery->StepWater();

    if (grabbedIndex < 0 && mouse && mouse->WasPressed(BUTTON_RIGHT)) {
        const int k = PickCreature();
        if (k >= 0) {
            grabbedIndex = k;
            creatures[static_cast<std::size_t>(k)].held = true;
        }
    }
    if (grabbedIndex >= 0) {
        CCreature& grabbed = creatures[static_cast<std::size_t>(grabbedIndex)];
        if (mouse && mouse->IsDown(BUTTON_RIGHT)) {
            const D3DXVECTOR3 point = MouseToWorld();
            grabbed.transform._41 = point.x;
            grabbed.transform._42 = point.y;
            grabbed.transform._43 = point.z;
        } else {
            grabbed.held = false;
            grabbedIndex = -1;
        }
    }

    if (playMode) {
        if (control && mouse && mouse->WasPressed(BUTTON_LEFT)) {
            GoalPoint goal;
            goal.x = (mouse->cursorX + pan.x) / zoom;
            goal.y = (mouse->cursorY + pan.y) / zoom;
            goal.z = 0.0f;
            goal.store = GOAL_ENERGY;
            SetGoal(goal);
        }
        if (esc)
            ResetPositions();
        if (!paused) {
            stepClock += 1.0f;
            for (CCreature& creature : creatures)
                creature.PhysicsStep(goals, stepClock, *scenery);
            ObservePlayStep(statistics.play, creatures, stepClock);
        }
    } else {
        bool going = true;
        // With no generations to breed, play begins on the first turn.
        if (!paused)
            going = generation < unattendedGenerations && StepGeneration();
        drawFlag = frameCounter % renderFrequency == 0;
        if (drawFlag) {
            if (keyboard && keyboard->IsDown(DIK_PRIOR))
                renderFrequency += 1;
            if (keyboard && keyboard->IsDown(DIK_NEXT))
                renderFrequency -= 1;
            if (renderFrequency > MAX_RENDER_FREQUENCY)
                renderFrequency = MAX_RENDER_FREQUENCY;
            else if (renderFrequency < MIN_RENDER_FREQUENCY)
                renderFrequency = MIN_RENDER_FREQUENCY;
        }
        if (esc || !going) {
            playMode = 1;
            ResetPositions();
            SetGoal(PLAY_START_GOAL);
            drawFlag = true;
        }
    }

    scenery->EndStep();
}
