#include "engine/services/InputDeviceSet.h"

#include "engine/services/Keyboard.h"
#include "engine/services/Mouse.h"

#include <new>

CInputDeviceSet* currentInputDeviceSet = nullptr;

CInputDeviceSet::CInputDeviceSet()
    : mouse(new (std::nothrow) CMouse), keyboard(new (std::nothrow) CKeyboard)
{
    currentInputDeviceSet = this;
}

CInputDeviceSet::~CInputDeviceSet()
{
    delete mouse;
    delete keyboard;
    if (currentInputDeviceSet == this)
        currentInputDeviceSet = nullptr;
}

void CInputDeviceSet::UpdateAll()
{
    if (mouse != nullptr)
        mouse->Update();
    if (keyboard != nullptr)
        keyboard->Update();
}

void CInputDeviceSet::AcquireAll()
{
    if (mouse != nullptr)
        mouse->Acquire();
    if (keyboard != nullptr)
        keyboard->Acquire();
}
