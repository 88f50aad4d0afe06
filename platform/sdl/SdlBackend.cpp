// The SDL2 backend of the shell: one window, its event queue, and frames
// presented from a thread of their own (SdlPresenter.h).
#include "platform/Letterbox.h"
#include "platform/ShellBackend.h"
#include "platform/Win32Input.h"
#include "platform/sdl/DisplayConnection.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlPresenter.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// The shell's event for an SDL event, if it has one.
bool ShellEventFor(const SDL_Event& event, ShellEvent& out)
{
    switch (event.type) {
    case SDL_QUIT: out = ShellEvent::CLOSE; return true;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: out = ShellEvent::FOCUS_GAINED; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out = ShellEvent::FOCUS_LOST; return true;
        case SDL_WINDOWEVENT_MINIMIZED: out = ShellEvent::MINIMISED; return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: out = ShellEvent::RESTORED; return true;
        case SDL_WINDOWEVENT_CLOSE: out = ShellEvent::CLOSE; return true;
        default: return false;
        }
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_RIGHT)
            return false;
        out = ShellEvent::CONTEXT_MENU;
        return true;
    default: return false;
    }
}

constexpr int EVENTS_PER_PUMP = 64; // more wait for the next turn

// The window for a client of clientWidth × clientHeight: that size where it
// fits, with its frame, in the usable area of the display it opens on;
// otherwise as large as fits with the client's aspect (the presenter scales
// the frames to it). Resizable, and in pixels on screens that scale points.
SDL_Window* CreateFittedWindow(const char* title, int clientWidth, int clientHeight, Uint32 flags)
{
    flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth, clientHeight, flags);
    int width = 0, height = 0;
    FitToArea(clientWidth, clientHeight, usable.w, usable.h, width, height);
    SDL_Window* window =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window)
        return nullptr;
    // The frame's borders are known once the window is shown (0 without a window manager).
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    const int availableWidth = usable.w - left - right, availableHeight = usable.h - top - bottom;
    if (width == clientWidth && height == clientHeight && width <= availableWidth && height <= availableHeight)
        return window;
    FitToArea(clientWidth, clientHeight, availableWidth, availableHeight, width, height);
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, usable.x + left + (availableWidth - width) / 2,
                          usable.y + top + (availableHeight - height) / 2);
    return window;
}

class CSdlBackend : public CShellBackend {
public:
    ~CSdlBackend() override { DestroyMainWindow(); }

    bool CreateMainWindow(const char* title, int clientWidth, int clientHeight, std::string& error) override
    {
        caption = title;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = std::string("cannot start the video system: ") + SDL_GetError();
            return false;
        }
        videoStarted = true;
        // With no display SDL falls back on a driver whose windows nobody
        // sees: a run there would go on unseen. Only one asked for by name
        // (SDL_VIDEODRIVER, as the tests do) is taken.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if ((driver == "offscreen" || driver == "dummy") && !SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
            error = "no display to open the window on (the video system found only its \"" + driver +
                    "\" driver): run with --headless, or where DISPLAY or WAYLAND_DISPLAY names a display";
            return false;
        }
        CSdlPresenter::Path path;
        SDL_Window* trial = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                                             clientHeight, SDL_WINDOW_HIDDEN);
        const bool picked = trial && CSdlPresenter::PickPath(trial, clientWidth, clientHeight, path, error);
        if (trial)
            SDL_DestroyWindow(trial);
        else
            error = std::string("cannot create the window: ") + SDL_GetError();
        if (!picked)
            return false;
        const Uint32 flags = SDL_WINDOW_SHOWN | (path.needsGl ? SDL_WINDOW_OPENGL : 0);
        window = CreateFittedWindow(title, clientWidth, clientHeight, flags);
        if (!window) {
            error = std::string("cannot create the window: ") + SDL_GetError();
            return false;
        }
        WatchDisplayConnection(window);
        SetWindowClientSize(clientWidth, clientHeight);
        int windowWidth = clientWidth, windowHeight = clientHeight;
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        MapSdlCursor(clientWidth, clientHeight, windowWidth, windowHeight);
        // Asked before the presenter's thread shares the window system.
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(window);
        refreshRate = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                          ? mode.refresh_rate
                          : DEFAULT_REFRESH_RATE;
        return presenter.Start(window, path, clientWidth, clientHeight, error);
    }

    void DestroyMainWindow() override
    {
        if (DisplayConnectionLost()) {
            // The display went with everything on it, and a connection that
            // broke under the presenter's thread leaves the display's library
            // locked for good: it is never called again, not even to clean up.
            presenter.Abandon();
            if (videoStarted)
                SkipCleanUpAtExit();
            classCursor = nullptr;
            window = nullptr;
            videoStarted = false;
            return;
        }
        presenter.Stop();
        if (classCursor)
            SDL_FreeCursor(classCursor);
        if (window)
            SDL_DestroyWindow(window);
        if (videoStarted)
            SDL_Quit();
        classCursor = nullptr;
        window = nullptr;
        videoStarted = false;
    }

    HWND MainWindow() const override { return reinterpret_cast<HWND>(window); }

    // The events are taken while the window system is this thread's, and
    // handled after (handling may close the window and stop the presenter).
    void PumpEvents(bool wait, const ShellEventHandler& handle) override
    {
        const auto now = std::chrono::steady_clock::now();
        if (!wait && now < nextAsk)
            return;
        nextAsk = now + EVENT_ASK_PERIOD;
        int count = 0;
        if (!presenter.BeginPump()) {
            // The presenter shows a frame; the events wait for the next turn.
            if (DisplayConnectionHungUp())
                handle(ShellEvent::DISPLAY_LOST);
            return;
        }
        // A connection that broke under the presenter leaves the library
        // unable to serve another thread: it is not asked again.
        if (!DisplayConnectionLost()) {
            bool have = wait ? SDL_WaitEvent(&events[0]) != 0 : SDL_PollEvent(&events[0]) != 0;
            while (have && ++count < EVENTS_PER_PUMP)
                have = SDL_PollEvent(&events[count]) != 0;
        }
        // Told before the presenter may show into a surface made for the new size.
        for (int i = 0; i < count; ++i)
            if (events[i].type == SDL_WINDOWEVENT && (events[i].window.event == SDL_WINDOWEVENT_EXPOSED ||
                                                      events[i].window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                presenter.ShowWhole();
        presenter.EndPump();
        for (int i = 0; i < count; ++i) {
            FeedSdlEvent(events[i]);
            ShellEvent shellEvent;
            if (ShellEventFor(events[i], shellEvent) && !handle(shellEvent))
                return; // the shell has closed: SDL is gone
        }
        // The window went with its connection: the user can no longer see or close it.
        if (DisplayConnectionLost())
            handle(ShellEvent::DISPLAY_LOST);
    }

    void Present(ShellFrame& frame) override { presenter.Hand(frame); }
    void UseLastPresented(const std::function<void(const ShellFrame&)>& use) override { presenter.UseNewest(use); }

    int RefreshRate() const override { return refreshRate; }

    void SetClassCursor(LPCSTR cursorName) override
    {
        if (cursorName != IDC_SIZEALL)
            return;
        if (!classCursor)
            classCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEALL);
        if (classCursor) // the dummy video driver has no system cursors
            SDL_SetCursor(classCursor);
    }

    // A program started from a terminal tells its user there, and also in a
    // box, which needs no window or video system of ours.
    void ShowMessage(const char* text) override
    {
        std::fprintf(stderr, "swimlab: %s\n", text);
        if (!DisplayConnectionLost())
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text, nullptr);
    }

private:
    std::string caption; // the window's title
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    int refreshRate = DEFAULT_REFRESH_RATE; // of the window's display
    std::chrono::steady_clock::time_point nextAsk{}; // when the event queue is asked again
    CSdlPresenter presenter;
    SDL_Event events[EVENTS_PER_PUMP]; // the events of one pump
    SDL_Cursor* classCursor = nullptr;
};

} // namespace

std::unique_ptr<CShellBackend> CreateWindowBackend()
{
    return std::make_unique<CSdlBackend>();
}
