#include "world/Controls.h"

#include "engine/services/MainWindow.h"
#include "engine/services/InputDeviceSet.h"
#include "engine/services/Keyboard.h"
#include "engine/services/Mouse.h"
#include "platform/dinput8.h"

namespace {

// Mouse buttons the world reads (keys by their DIK_ codes).
constexpr int BUTTON_LEFT = 0;
constexpr int BUTTON_RIGHT = 1;

CMouse* Mouse() { return currentInputDeviceSet ? currentInputDeviceSet->GetMouse() : nullptr; }

CKeyboard* Keyboard() { return currentInputDeviceSet ? currentInputDeviceSet->GetKeyboard() : nullptr; }

} // namespace

WorldControls ReadControls()
{
    WorldControls controls;
    if (CKeyboard* keyboard = Keyboard()) {
        controls.escape = keyboard->WasPressed(DIK_ESCAPE);
        controls.togglePause = keyboard->WasPressed(DIK_SPACE);
        controls.control = keyboard->IsDown(DIK_LCONTROL);
        controls.toggleOverlay = keyboard->WasPressed(DIK_F1);
        controls.resetView = keyboard->WasPressed(DIK_HOME);
        controls.raiseRenderFrequency = keyboard->IsDown(DIK_PRIOR);
        controls.lowerRenderFrequency = keyboard->IsDown(DIK_NEXT);
    }
    if (CMouse* mouse = Mouse()) {
        mouse->SetClipRect(GetMainWindow());
        controls.hasMouse = true;
        controls.leftHeld = mouse->IsDown(BUTTON_LEFT);
        controls.leftClicked = mouse->WasPressed(BUTTON_LEFT);
        controls.rightClicked = mouse->WasPressed(BUTTON_RIGHT);
        controls.rightHeld = mouse->IsDown(BUTTON_RIGHT);
        controls.cursor = ReadCursor();
        controls.cursorDeltaX = mouse->cursorDeltaX;
        controls.cursorDeltaY = mouse->cursorDeltaY;
        controls.wheel = mouse->GetDeltaZ();
    }
    return controls;
}

CursorPosition ReadCursor()
{
    CursorPosition cursor;
    if (const CMouse* mouse = Mouse()) {
        cursor.x = mouse->cursorX;
        cursor.y = mouse->cursorY;
    }
    return cursor;
}
