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
//   - present a frame of 0xAARRGGBB pixels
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
};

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
    virtual void PumpEvents(bool wait, const ShellEventHandler& handle) = 0;
    // Width × height pixels, rows from the top.
    virtual void Present(const std::uint32_t* pixels, int width, int height) = 0;
    // IDC_* cursors; one the backend does not know is ignored.
    virtual void SetClassCursor(LPCSTR cursorName) = 0;
    virtual void ShowMessage(const char* text) = 0;
    // Whether a frame presented now would reach the screen. A backend that
    // shows one frame per display frame says no once it holds the next one;
    // the shell then has the device skip its pixel work.
    virtual bool WouldShowFrame() const { return true; }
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
