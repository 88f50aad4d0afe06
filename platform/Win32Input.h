// The window services the input devices use: the cursor position and the
// main window's client rectangle. The shell only knows the cursor relative to
// its one window, so "screen" coordinates here are that window's client
// coordinates and ScreenToClient leaves a point as it is. The window handle
// is not checked: there is only the main window.
#pragma once

#include "platform/Win32.h"

// The cursor position as last reported by the window's events.
BOOL GetCursorPos(POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
// (0, 0, client width, client height) of the main window.
BOOL GetClientRect(HWND window, RECT* rect);
// Kept up to date by the shell when it creates or resizes the window.
void SetWindowClientSize(int width, int height);

// A handle standing for the program's module (never null).
HINSTANCE GetModuleHandleA(const char* moduleName);
