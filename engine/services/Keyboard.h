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

    // The key bytes of the last update, which the next one compares with; a
    // save keeps them so that keys held across it do not count as pressed.
    const BYTE* Keys() const { return buffers[currentBuffer]; }
    void RestoreKeys(const BYTE keys[KEYBOARD_STATE_SIZE]);

private:
    int currentBuffer = 0;
    BYTE buffers[2][KEYBOARD_STATE_SIZE] = {};

    // One keyboard at a time: the interfaces belong to the class.
    static IDirectInput8* directInput;
    static IDirectInputDevice8* device;
};
