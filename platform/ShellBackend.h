// The window system under the portable shell (CAppShell). Every program has
// two backends: the headless one (platform/headless/), which headless runs
// use, and one window backend, chosen when the program is configured
// (SWIMLAB_WINDOW_BACKEND: platform/sdl/, platform/win32/ or platform/web/).
// A backend provides:
//   - create / destroy the one main window at a client size; destroying also
//     undoes whatever a failed creation left behind, so it is the one
//     clean-up of every failure
//   - pump events: the window's keys, buttons, cursor, motion, wheel and
//     focus into the InputFeed, and the shell's own events (ShellEvent) to
//     the shell, in the order they came
//   - present a frame of 0xAARRGGBB pixels, taking its allocation and giving
//     back an earlier one (no copy), and keep the newest for the screenshot
//   - the refresh rate frames are presented at (the display's)
//   - the client size: kept current through SetWindowClientSize (Win32Input.h)
//     from creation on and whenever the window is resized
//   - the window-class cursor (SetWindowClassCursor in Win32.h)
//   - focus: gained and lost as events; the headless backend has none to
//     give, the shell gives it
//   - a message box: one line telling the user why the program stops
// The headless backend is the smallest that does all this: no window, no
// events, nothing presented, messages on the console.
#pragma once

#include "platform/Win32.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What the window tells the shell, beyond the input the feed collects.
enum class ShellEvent {
    CLOSE,        // the user closed the window
    FOCUS_GAINED,
    FOCUS_LOST,
    MINIMISED,
    RESTORED,     // shown again after being minimised, or shown at first
    CONTEXT_MENU, // the right button was released over the window
    DISPLAY_LOST, // the window's display connection broke: nobody sees or can close the window
};

// A frame handed to the backend: width × height pixels, rows from the top,
// in an allocation of size pixels (the device's back buffer with its slack).
struct ShellFrame {
    std::unique_ptr<std::uint32_t[]> pixels;
    std::size_t size = 0;
    int width = 0, height = 0;
    // The device's number of the frame the pixels hold (0: not known), so
    // that a frame drawn into them again keeps the rows still the same.
    // Backends only read a frame's pixels, so the number stays true.
    std::uint64_t holds = 0;
    // The rows changedFirst … changedEnd − 1 outside which this frame is the
    // frame presented before it (the whole frame when there was none).
    int changedFirst = 0, changedEnd = 0;
};

// Asking the window system for its events costs more than a turn of
// breeding: a pump that need not wait asks it at most this often (and hands
// over at once what is already queued), which nobody can tell from every turn.
constexpr std::chrono::milliseconds EVENT_ASK_PERIOD{1};

// Refreshes per second assumed where the display does not tell its own.
constexpr int DEFAULT_REFRESH_RATE = 60;

// Returns false when the shell has closed: the pump must stop at once and
// touch nothing more.
using ShellEventHandler = std::function<bool(ShellEvent event)>;

class CShellBackend {
public:
    virtual ~CShellBackend() = default;

    // False with a one-line reason in error when the window cannot be made.
    virtual bool CreateMainWindow(const char* title, int clientWidth, int clientHeight, std::string& error) = 0;
    virtual void DestroyMainWindow() = 0;
    // The window made by CreateMainWindow, or null (always, headless).
    virtual HWND MainWindow() const = 0;
    // Takes every pending event; with wait, first blocks until one comes.
    // Without, the window system is asked once per EVENT_ASK_PERIOD.
    virtual void PumpEvents(bool wait, const ShellEventHandler& handle) = 0;
    // Takes the frame for showing and leaves in frame an allocation of the
    // same size that the backend no longer uses (contents undefined), or
    // none (pixels null) while it has not got one to give back.
    virtual void Present(ShellFrame& frame) = 0;
    // Calls use with the newest frame presented, if any was.
    virtual void UseLastPresented(const std::function<void(const ShellFrame& frame)>& use) = 0;
    // Refreshes per second the shell presents at most (the window's display's,
    // DEFAULT_REFRESH_RATE where it is unknown); 0 where there is no refresh to
    // keep to: headless, or where the backend shows frames by its own clock
    // and says by WouldShowFrame which it would show.
    virtual int RefreshRate() const = 0;
    // IDC_* cursors; one the backend does not know is ignored.
    virtual void SetClassCursor(LPCSTR cursorName) = 0;
    virtual void ShowMessage(const char* text) = 0;
    // Whether a frame presented now would reach the screen. A backend that
    // shows one frame per display frame says no once it holds the next one;
    // the shell then has the device skip its pixel work.
    virtual bool WouldShowFrame() const { return true; }
    // Whether the user watches in real time. Not headless, nor in the page,
    // whose frames must follow from its input log alone (the log replays
    // natively bit for bit): there what lasts a while counts turns.
    virtual bool WatchedInRealTime() const { return true; }
    // Runs the shell's loop: calls turn until it returns false. A backend
    // whose system owns the loop (the browser's) calls it from its own frame
    // callback and returns at once.
    virtual void RunLoop(const std::function<bool()>& turn)
    {
        while (turn()) {
        }
    }
    // Called at the start of every loop turn that runs the frame, with its
    // 1-based number, after that turn's events were pumped.
    virtual void BeginTurn(long long) {}
};

// The backend of headless runs (platform/headless/).
std::unique_ptr<CShellBackend> CreateHeadlessBackend();
// The window backend built into this program.
std::unique_ptr<CShellBackend> CreateWindowBackend();
