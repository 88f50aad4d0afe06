// What the user asks of the world in one turn, read from the process-wide
// keyboard and mouse once at the start of the world's step.
#pragma once

struct CursorPosition {
    float x = 0.0f, y = 0.0f; // normalised screen units
};

struct WorldControls {
    bool escape = false;                // went down: start play now, or send everyone back
    bool togglePause = false;           // Space went down
    bool control = false;               // left Ctrl held: the camera stays; a left click sets a goal
    bool toggleOverlay = false;         // F1 went down
    bool resetView = false;             // Home went down
    bool raiseRenderFrequency = false;  // Page Up held
    bool lowerRenderFrequency = false;  // Page Down held
    bool hasMouse = false;              // without one the camera is left alone
    bool leftHeld = false;              // pans
    bool leftClicked = false;           // with Ctrl: the goal
    bool rightClicked = false;          // grabs the creature under the cursor
    bool rightHeld = false;             // drags it
    CursorPosition cursor;
    float cursorDeltaX = 0.0f, cursorDeltaY = 0.0f;
    long wheel = 0; // units, 120 a notch
};

// Also keeps the mouse's clip rectangle on the main window. Without input
// devices nothing is asked.
WorldControls ReadControls();
// The cursor as the mouse last read it; (0, 0) without one.
CursorPosition ReadCursor();
