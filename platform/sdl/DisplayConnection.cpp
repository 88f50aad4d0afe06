#include "platform/sdl/DisplayConnection.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SWIMLAB_X11_EXIT_HANDLER)
#include <X11/Xlib.h>
#endif

namespace {

bool connectionLost = false;

#if defined(SWIMLAB_X11_EXIT_HANDLER)
// Called first when the connection breaks, in place of the library's report
// on stderr: the program closes as usual, quietly.
int NoteBrokenConnection(Display*)
{
    connectionLost = true;
    return 0;
}

// Called instead of exit(1); from now on the library's calls on this
// display return at once, so the close path can run.
void KeepRunning(Display*, void*)
{
    connectionLost = true;
}
#endif

} // namespace

void WatchDisplayConnection(SDL_Window* window)
{
#if defined(SWIMLAB_X11_EXIT_HANDLER)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        XSetIOErrorHandler(NoteBrokenConnection);
        XSetIOErrorExitHandler(info.info.x11.display, KeepRunning, nullptr);
    }
#else
    (void)window;
#endif
}

bool DisplayConnectionLost() { return connectionLost; }
