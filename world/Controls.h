// What the user asks of the world in one turn, read from the process-wide
// keyboard and mouse once at the start of the world's step. The keys are
// those of the controls table (platform/ControlKeys.h).
#pragma once

#include "platform/ControlKeys.h"

#include <array>

struct CursorPosition {
    float x = 0.0f, y = 0.0f; // normalised screen units
};

// Per control: whether one of its keys went down this turn, or, for keys
// that act while held, is held.
struct KeyControls {
    std::array<bool, CONTROL_COUNT> on{};

    bool operator[](Control control) const { return on[static_cast<std::size_t>(control)]; }
};

struct WorldControls {
    KeyControls keys;
    bool hasMouse = false;              // without one the camera is left alone
    bool leftHeld = false;              // pans
    bool leftClicked = false;           // with Ctrl: the goal
    bool rightClicked = false;          // grabs the creature under the cursor
    bool rightHeld = false;             // drags it
    bool middleClicked = false;         // selects the creature under the cursor (none: ends the selection)
    CursorPosition cursor;
    float cursorDeltaX = 0.0f, cursorDeltaY = 0.0f;
    long wheel = 0; // units, 120 a notch
};

// Also keeps the mouse's clip rectangle on the main window. Without input
// devices nothing is asked.
WorldControls ReadControls();
// The keys alone; none without a keyboard.
KeyControls ReadKeyControls();
// The cursor as the mouse last read it; (0, 0) without one.
CursorPosition ReadCursor();
