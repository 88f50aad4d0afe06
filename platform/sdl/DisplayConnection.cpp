#include "platform/sdl/DisplayConnection.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <poll.h>

#if defined(SWIMLAB_X11_EXIT_HANDLER)
#include <X11/Xlib.h>
#endif

namespace {

// Set by Xlib on whichever thread meets the broken connection (the
// presenter's, often), read by the frame loop's.
std::atomic<bool> connectionLost{false};
int connectionSocket = -1; // of the watched display, or -1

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

// The first of exit's handlers to run, registered after all the others.
void EndWithStatus(int status, void*)
{
    std::fflush(nullptr);
    std::_Exit(status);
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
        connectionSocket = ConnectionNumber(info.info.x11.display);
    }
#else
    (void)window;
#endif
}

bool DisplayConnectionLost() { return connectionLost; }

bool DisplayConnectionHungUp()
{
    if (connectionLost || connectionSocket < 0)
        return connectionLost;
    pollfd socket{connectionSocket, POLLRDHUP, 0};
    if (poll(&socket, 1, 0) == 1 && (socket.revents & (POLLHUP | POLLERR | POLLRDHUP)) != 0)
        connectionLost = true;
    return connectionLost;
}

void SkipCleanUpAtExit()
{
#if defined(SWIMLAB_X11_EXIT_HANDLER)
    on_exit(EndWithStatus, nullptr);
#endif
}
