#include "engine/services/InputDevice.h"

#include <cstring>

bool CInputDevice::IsDown(int)
{
    return false;
}

bool CInputDevice::HasChanged(int)
{
    return true;
}

bool CInputDevice::WasPressed(int index)
{
    return IsDown(index) && HasChanged(index);
}

LONG CInputDevice::GetX()
{
    return 0;
}

LONG CInputDevice::GetY()
{
    return 0;
}

LONG CInputDevice::GetZ()
{
    return 0;
}

LONG CInputDevice::GetDeltaX()
{
    return 0;
}

LONG CInputDevice::GetDeltaY()
{
    return 0;
}

LONG CInputDevice::GetDeltaZ()
{
    return 0;
}

void CInputDevice::ReadImmediateState(IDirectInputDevice8* device, void* target, DWORD size)
{
    if (device == nullptr)
        return;
    std::memset(target, 0, size);
    if (SUCCEEDED(device->GetDeviceState(size, target)))
        return;
    std::memset(target, 0, size);
    for (int attempt = 0; attempt < MAX_ACQUIRE_ATTEMPTS; ++attempt) {
        if (device->Acquire() != DIERR_INPUTLOST)
            break;
    }
}

void CInputDevice::ReleaseInterfaces(IDirectInputDevice8*& device, IDirectInput8*& directInput)
{
    if (device != nullptr) {
        device->Unacquire();
        device->Release();
        device = nullptr;
    }
    if (directInput != nullptr) {
        directInput->Release();
        directInput = nullptr;
    }
}
