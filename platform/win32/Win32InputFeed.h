// The Win32 backend's input feed: window messages turned into what the input
// devices read (InputFeed), keys as the input API's set-1 codes.
#pragma once

#include "platform/InputFeed.h"
#include "platform/Win32.h"

#include <cstdint>

// The input API's code of the key a WM_KEYDOWN / WM_KEYUP (or WM_SYS…) message
// is about: the scan code of lParam's bits 16 … 23, with 0x80 added for an
// extended key (bit 24). 0 for keys the input API has no code for, such as
// the fake shifts the system sends around some extended keys.
std::uint8_t InputKeyCodeForKeyMessage(WPARAM virtualKey, LPARAM lParam);

// Records a key, button, wheel, focus or size message in feed; false for any
// other message. Buttons capture the mouse while one is held, so a release outside
// the window still arrives.
bool FeedWindowMessage(InputFeed& feed, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The back buffer's size, given when the window is made; from then on the
// cursor is fed in its pixels, mapped back from the client area the frames
// are scaled into (its size kept current by WM_SIZE). 0 × 0: not mapped.
void MapWin32Cursor(int frameWidth, int frameHeight, int clientWidth, int clientHeight);

// Where the system cursor was when last sampled, in screen pixels.
struct CursorSample {
    bool valid = false;
    POINT screen{0, 0};
};

// Samples the system cursor (GetCursorPos, ScreenToClient) into feed: when it
// moved since the previous sample, the feed's cursor becomes its client
// position and the movement is added to the feed's motion. An unmoved cursor
// leaves the feed as it is, so replayed cursor events stay in force.
void FeedCursor(InputFeed& feed, HWND window, CursorSample& previous);
