#include "world/Controls.h"

#include "engine/services/MainWindow.h"
#include "engine/services/InputDeviceSet.h"
#include "engine/services/Keyboard.h"
#include "engine/services/Mouse.h"

namespace {

// Mouse buttons the world reads (the keys are in the controls table).
constexpr int BUTTON_LEFT = 0;
constexpr int BUTTON_RIGHT = 1;
constexpr int BUTTON_MIDDLE = 2;

CMouse* Mouse() { return currentInputDeviceSet ? currentInputDeviceSet->GetMouse() : nullptr; }

CKeyboard* Keyboard() { return currentInputDeviceSet ? currentInputDeviceSet->GetKeyboard() : nullptr; }

} // namespace

KeyControls ReadKeyControls()
{
    KeyControls keys;
    if (CKeyboard* keyboard = Keyboard())
        for (const ControlKey& key : CONTROL_KEYS) {
            bool& on = keys.on[static_cast<std::size_t>(key.control)];
            on = on || (key.whileHeld ? keyboard->IsDown(key.code) : keyboard->WasPressed(key.code));
        }
    return keys;
}

WorldControls ReadControls()
{
    WorldControls controls;
    controls.keys = ReadKeyControls();
    if (CMouse* mouse = Mouse()) {
        mouse->SetClipRect(GetMainWindow());
        controls.hasMouse = true;
        controls.leftHeld = mouse->IsDown(BUTTON_LEFT);
        controls.leftClicked = mouse->WasPressed(BUTTON_LEFT);
        controls.rightClicked = mouse->WasPressed(BUTTON_RIGHT);
        controls.rightHeld = mouse->IsDown(BUTTON_RIGHT);
        controls.middleClicked = mouse->WasPressed(BUTTON_MIDDLE);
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
