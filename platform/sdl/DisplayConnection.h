// The window system's connection, watched so that losing it (the X client
// killed from outside, the server gone) closes the program through its normal
// close path instead of the X library's exit(1).
#pragma once

struct SDL_Window;

// Starts watching the connection the window lives on; does nothing where the
// window system or its library offers no way to survive a lost connection.
void WatchDisplayConnection(SDL_Window* window);
// True once the connection was lost; nothing is drawn or shown after that.
bool DisplayConnectionLost();
// The same, also asking the connection's socket itself, without the display's
// library: for the frame loop while the presenter's thread holds the display
// and may never hear of the loss.
bool DisplayConnectionHungUp();
// Once the connection is lost: the process ends with its exit status as soon
// as exit begins, without the libraries' own clean-up at exit, which may
// wait for the display for good.
void SkipCleanUpAtExit();
