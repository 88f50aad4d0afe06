// The process-wide main window the input devices work with: a slot the
// application fills when its window is made and empties before it goes.
#pragma once

#include "platform/Win32.h"

// The window in the slot, or null.
HWND GetMainWindow();
void SetMainWindow(HWND window);
