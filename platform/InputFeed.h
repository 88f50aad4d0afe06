// What the shell has seen of the user's input since start-up: the window's
// key, button, motion, wheel and focus events, gathered each turn for the
// input devices (dinput8) to read. Keys are indexed by the input API's key
// codes (PC set-1 scancodes, extended keys at 0x80 | code).
#pragma once

#include "platform/Letterbox.h"

#include <cstdint>

struct InputFeed {
    std::uint8_t keys[256] = {};  // 1 while held
    std::uint8_t buttons[8] = {}; // 0 left, 1 right, 2 middle, 3 … 7 extra
    // 1 when the key or button went down since the last read, so a press
    // released before the read still reads as down once.
    std::uint8_t keysWentDown[256] = {};
    std::uint8_t buttonsWentDown[8] = {};
    int cursorX = 0, cursorY = 0; // client pixels
    long long motionX = 0, motionY = 0; // relative motion since the last read
    long long wheel = 0;                // 120 per notch forward, since the last read
    bool focused = false;
};

// A key or button event (index as in keys and buttons).
void FeedKey(InputFeed& feed, int code, bool down);
void FeedButton(InputFeed& feed, int index, bool down);
// The cursor at the area's point (x, y), fed in frame pixels: as it is when
// the area is the frame's size or there is no frame.
void FeedMappedCursor(InputFeed& feed, const CursorMapping& mapping, int x, int y);

// The one feed of the process, written by the shell's event pump (and by a
// replayed input script), read by the input devices.
InputFeed& GetInputFeed();
