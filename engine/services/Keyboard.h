// The keyboard: two 256-byte key states indexed by key code, the current one
// and the previous update's, swapped rather than copied.
#pragma once

#include "engine/services/InputDevice.h"

class CKeyboard : public CInputDevice {
public:
    CKeyboard();
    ~CKeyboard() override;

    void Update() override;
    void Acquire() override;
    bool IsDown(int index) override; // key codes 0 … 255
    bool HasChanged(int index) override;

private:
    int currentBuffer = 0;
    BYTE buffers[2][KEYBOARD_STATE_SIZE] = {};

    // One keyboard at a time: the interfaces belong to the class.
    static IDirectInput8* directInput;
    static IDirectInputDevice8* device;
};
