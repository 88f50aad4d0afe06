// The polled, frame-based view of one input device: updated once per frame,
// then asked whether a button or key is held or went down since the previous
// update, and how far the device moved.
#pragma once

#include "platform/dinput8.h"

class CInputDevice {
public:
    virtual ~CInputDevice() = default;

    virtual void Update() = 0;
    virtual void Acquire() = 0;
    virtual bool IsDown(int index);
    virtual bool HasChanged(int index);
    // True only in the update in which the button or key went down.
    virtual bool WasPressed(int index) final;
    virtual LONG GetX();
    virtual LONG GetY();
    virtual LONG GetZ();
    virtual LONG GetDeltaX();
    virtual LONG GetDeltaY();
    virtual LONG GetDeltaZ();

protected:
    CInputDevice() = default;
    CInputDevice(const CInputDevice&) = delete;
    CInputDevice& operator=(const CInputDevice&) = delete;

    // Reads one immediate state of size bytes into target. A device that was
    // never created leaves target as it is; a failed read leaves it zeroed
    // (everything up, no movement) and tries to acquire the device again.
    static void ReadImmediateState(IDirectInputDevice8* device, void* target, DWORD size);
    // Unacquires and releases a device and its input object, leaving both null.
    static void ReleaseInterfaces(IDirectInputDevice8*& device, IDirectInput8*& directInput);
};

// A lost device may keep reporting itself lost; a frame never waits for it
// longer than this many acquisition attempts.
constexpr int MAX_ACQUIRE_ATTEMPTS = 3;
