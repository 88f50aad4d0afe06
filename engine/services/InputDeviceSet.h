// The program's mouse and keyboard, updated together once per frame and
// re-acquired together whenever the main window becomes active. The
// application owns the one set; everyone else reaches it through
// currentInputDeviceSet.
#pragma once

class CMouse;
class CKeyboard;

class CInputDeviceSet {
public:
    // Creates the mouse, then the keyboard (either null if it could not be
    // allocated), and registers the set as the current one.
    CInputDeviceSet();
    ~CInputDeviceSet();
    CInputDeviceSet(const CInputDeviceSet&) = delete;
    CInputDeviceSet& operator=(const CInputDeviceSet&) = delete;

    void UpdateAll();
    void AcquireAll();

    CMouse* GetMouse() const { return mouse; }
    CKeyboard* GetKeyboard() const { return keyboard; }

private:
    CMouse* mouse;
    CKeyboard* keyboard;
};

// The set that exists, or null.
extern CInputDeviceSet* currentInputDeviceSet;
