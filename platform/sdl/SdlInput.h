// Turns the window's SDL events into the process's InputFeed: keys by the
// input API's key codes, buttons, cursor, relative motion, wheel and focus,
// the cursor in back-buffer pixels however the window is scaled.
#pragma once

#include <cstdint>

union SDL_Event;

// The back buffer's size and the window's (in points), given when the window
// is made; the window's is then kept current by its resize events.
void MapSdlCursor(int frameWidth, int frameHeight, int windowWidth, int windowHeight);
// Call once for every event the shell takes from SDL's queue.
void FeedSdlEvent(const SDL_Event& event);

// The input API's key code (a PC set-1 scancode, extended keys at
// 0x80 | code) for an SDL scancode; 0 for keys it has no code for.
std::uint8_t InputKeyCodeForScancode(int sdlScancode);
