// The mouse: button bytes, movement and wheel per update with their running
// totals, and the Windows cursor normalised to the cursor rectangle.
#pragma once

#include "engine/services/InputDevice.h"

class CMouse : public CInputDevice {
public:
    CMouse();
    ~CMouse() override;

    void Update() override;
    void Acquire() override;
    bool IsDown(int index) override;     // buttons 0 … 7, 0 left, 1 right
    bool HasChanged(int index) override;
    LONG GetX() override; // totals since construction
    LONG GetY() override;
    LONG GetZ() override;
    LONG GetDeltaX() override; // movement of the last update
    LONG GetDeltaY() override;
    LONG GetDeltaZ() override; // wheel turn of the last update, 120 per notch

    // The cursor rectangle becomes the window's client area; null means the
    // main window.
    void SetClipRect(HWND window);

    // −0.5 at the left edge to just under +0.5 at the right; +0.5 at the top
    // edge to just over −0.5 at the bottom.
    float cursorX = 0.0f, cursorY = 0.0f;
    float cursorDeltaX = 0.0f, cursorDeltaY = 0.0f;

private:
    void ReadCursor();

    DIMOUSESTATE2 current{};
    DIMOUSESTATE2 previous{};
    LONG totalX = 0, totalY = 0, totalZ = 0;
    // Window-client coordinates. Right below left and bottom above top turn
    // clamping off until the first SetClipRect.
    LONG clipRight = -1, clipLeft = 1, clipTop = 1, clipBottom = -1;

    // One mouse at a time: the interfaces belong to the class.
    static IDirectInput8* directInput;
    static IDirectInputDevice8* device;
};
