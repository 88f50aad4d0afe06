// The window services the input devices use: the cursor position and the
// main window's client rectangle. Both come from what the backend saw (the
// cursor the input feed holds, the client size it keeps current), so a
// headless run and a replayed input script read the same as a window. The
// window handle is not checked: there is only the main window.
#pragma once

#include "platform/Win32.h"

// The cursor in the main window's client pixels, as the input feed last saw it.
BOOL GetClientCursorPos(HWND window, POINT* point);
// (0, 0, client width, client height) of the main window.
BOOL GetMainClientRect(HWND window, RECT* rect);
// Kept up to date by the backend when it creates or resizes the window.
void SetWindowClientSize(int width, int height);

#ifndef _WIN32
// A handle standing for the program's module (never null).
HINSTANCE GetModuleHandleA(const char* moduleName);
#endif
