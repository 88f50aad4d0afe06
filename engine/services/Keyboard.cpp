#include "engine/services/Keyboard.h"

#include "engine/services/MainWindow.h"
#include "platform/Win32Input.h"

#include <cstring>

IDirectInput8* CKeyboard::directInput = nullptr;
IDirectInputDevice8* CKeyboard::device = nullptr;

namespace {

bool IsKey(int index)
{
    return index >= 0 && index < static_cast<int>(KEYBOARD_STATE_SIZE);
}

} // namespace

CKeyboard::CKeyboard()
{
    if (FAILED(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, &directInput)))
        return;
    if (FAILED(directInput->CreateDevice(GUID_SysKeyboard, &device)))
        return;
    if (FAILED(device->SetDataFormat(&c_dfDIKeyboard)))
        return;
    if (FAILED(device->SetCooperativeLevel(GetMainWindow(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY)))
        return;
    device->Acquire();
}

CKeyboard::~CKeyboard()
{
    ReleaseInterfaces(device, directInput);
}

void CKeyboard::Update()
{
    currentBuffer = 1 - currentBuffer;
    ReadImmediateState(device, buffers[currentBuffer], KEYBOARD_STATE_SIZE);
}

void CKeyboard::Acquire()
{
    if (device != nullptr)
        device->Acquire();
}

void CKeyboard::RestoreKeys(const BYTE keys[KEYBOARD_STATE_SIZE])
{
    std::memcpy(buffers[currentBuffer], keys, KEYBOARD_STATE_SIZE);
}

bool CKeyboard::IsDown(int index)
{
    return IsKey(index) && (buffers[currentBuffer][index] & DI_PRESSED) != 0;
}

bool CKeyboard::HasChanged(int index)
{
    return IsKey(index) && buffers[currentBuffer][index] != buffers[1 - currentBuffer][index];
}
