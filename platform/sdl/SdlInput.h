// Turns the window's SDL events into the process's InputFeed: keys by the
// input API's key codes, buttons, cursor, relative motion, wheel and focus,
// and the client size the cursor is measured in.
#pragma once

#include <cstdint>

union SDL_Event;

// Call once for every event the shell takes from SDL's queue.
void FeedSdlEvent(const SDL_Event& event);

// The input API's key code (a PC set-1 scancode, extended keys at
// 0x80 | code) for an SDL scancode; 0 for keys it has no code for.
std::uint8_t InputKeyCodeForScancode(int sdlScancode);
