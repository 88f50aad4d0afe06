// The application shell: owns the window, the device and the message loop,
// and calls the application's virtual operations at fixed moments. The
// application derives from it and overrides the operations it needs. The
// shell itself is portable; the window system is its backend (ShellBackend.h).
#pragma once

#include "platform/Win32.h"
#include "platform/d3d8.h"
#include "platform/portable/TurnPacer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CShellBackend;
enum class ShellEvent;

// Client size of the window unless the application sets another.
constexpr DWORD DEFAULT_CLIENT_WIDTH = 400;
constexpr DWORD DEFAULT_CLIENT_HEIGHT = 300;

// The exit status of a run one of whose outputs (a screenshot, a save, a
// dump, the statistics file) could not be written, or whose window lost its
// display; a run stopped by a signal exits with 128 + its number instead.
constexpr INT EXIT_OUTPUT_FAILED = 1;

// How this run was started (command-line options, beyond the original shell).
struct ShellOptions {
    bool headless = false;       // no window, no display needed
    long long frames = -1;           // close after this many turns that ran RunFrame; -1 never
    std::string screenshot;      // the last presented frame, written at close
    bool rasteriseAll = false;   // headless too, rasterise every frame
    bool everyFrame = false;     // rasterise and present every drawn frame, not one per refresh
};

class CAppShell {
public:
    CAppShell();
    virtual ~CAppShell();

    // Slot order of the shell's virtual operations.
    virtual HRESULT RunFrame();                                   // 0
    virtual HRESULT ApplyWindowStyle();                           // 1
    virtual HRESULT AcceptDevice(const D3DSURFACE_DESC* mode);    // 2
    virtual HRESULT InitApp();                                    // 3
    virtual HRESULT CreateDeviceObjects();                        // 4
    virtual HRESULT RestoreDeviceState();                         // 5
    virtual HRESULT StepFrame();                                  // 6
    virtual HRESULT CheckDevice();                                // 7
    virtual HRESULT PresentFrame();                               // 8
    virtual HRESULT DrawFrame();                                  // 9
    virtual HRESULT ReleaseDeviceState();                         // 10
    virtual HRESULT DestroyDeviceObjects();                       // 11
    virtual HRESULT ShutdownApp();                                // 12
    virtual HRESULT Start(HINSTANCE instance);                    // 13
    virtual INT RunMessageLoop();                                 // 14
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam); // 15
    virtual void SetPaused(bool paused);                          // 16

    void SetOptions(const ShellOptions& options) { this->options = options; }
    // Called once when --frames N was reached (or the window's display was
    // lost, which ends the run there), before the close path runs.
    void SetFramesReachedHook(std::function<void()> hook) { framesReachedHook = std::move(hook); }
    // Called at the start of every loop turn that will run RunFrame, with its
    // 1-based number (replayed input is applied here).
    void SetTurnHook(std::function<void(long long turn)> hook) { turnHook = std::move(hook); }
    // Called at the end of every loop turn that ran RunFrame, with the same
    // number, before the --frames check.
    void SetTurnEndHook(std::function<void(long long turn)> hook) { turnEndHook = std::move(hook); }
    // Called with every presented frame's pixels (a recording). With a sink,
    // every drawn frame is rasterised, seen or not.
    using FrameSink = std::function<void(const std::uint32_t* pixels, int width, int height)>;
    void SetFrameSink(FrameSink sink) { frameSink = std::move(sink); }
    // Turns a second from the next turn on; 0 (the default) as fast as they
    // come. A window's loop sleeps between turns (WaitForTurnEnd); a
    // headless run, which nobody watches, never waits.
    void SetTurnPace(unsigned turnsPerSecond) { pacer.SetPace(turnsPerSecond); }
    // Ends the run after the current turn as --frames would (the frames hook,
    // then the close path). Called before the turn's frame is drawn (from the
    // application's step), it has that frame rasterised for the screenshot.
    void EndAfterThisTurn();
    // Whether the user watches in real time (ShellBackend.h); false before Start.
    bool WatchedInRealTime() const;
    // Asked after every turn of a window: true while nothing the user can see
    // changes until input comes (paused, no replayed input ahead); the turn
    // then ends no sooner than the next refresh.
    void SetIdleHook(std::function<bool()> hook) { idleHook = std::move(hook); }
    // Tells the user: on stderr, and with a window also in a message box.
    void ShowMessage(const std::string& text);
    // One line saying why Start failed, empty when it did not.
    const std::string& StartError() const { return startError; }

    IDirect3DDevice8* Device() const { return d3dDevice; }
    HWND Window() const { return mainWindow; }

protected:
    // Settings the application gives in its constructor.
    char windowTitle[256];
    DWORD clientWidth = DEFAULT_CLIENT_WIDTH;
    DWORD clientHeight = DEFAULT_CLIENT_HEIGHT;
    bool useDepthBuffer = false;
    bool showCursorWhenFullscreen = false;

    IDirect3DDevice8* d3dDevice = nullptr;
    HWND mainWindow = nullptr;
    bool active = false; // false while minimised
    bool ready = false;  // false while paused or resetting
    // The most turns from one presented frame to the next (or to the start),
    // which the application guarantees from the coming turn on; 0 when it does not. With it, a
    // headless run that knows its last turn rasterises only the turns that
    // may present the last frame.
    long longestPresentGap = 0;

private:
    void PumpEvents(bool wait);
    // One turn of the loop; false once the shell has closed.
    bool RunTurn();
    bool HandleShellEvent(ShellEvent event);
    void Close();
    void EndWithoutDisplay();
    // The one way out of a failed Start: says why, then tears down.
    HRESULT FailStart(HRESULT hr, const std::string& reason);
    // Undoes whatever Start did, in the reverse order.
    void TearDown();
    HRESULT ResetDevice();
    bool WriteScreenshot();
    bool SomeoneSees(long turn) const;
    void NotePresented();
    void WaitForTurnEnd();

    std::unique_ptr<CShellBackend> backend;
    ShellOptions options;
    std::function<void()> framesReachedHook;
    std::function<void(long long)> turnHook;
    std::function<void(long long)> turnEndHook;
    FrameSink frameSink;
    CTurnPacer pacer;
    std::function<bool()> idleHook;
    // The allocation the next presented frame's back buffer is swapped for.
    std::unique_ptr<std::uint32_t[]> spareFrame;
    std::size_t spareFrameSize = 0;
    std::uint64_t spareFrameHolds = 0; // the device's frame it holds (ShellFrame::holds)
    bool presentFailed = false; // no allocation was left to swap a frame for
    // A window presents the next drawn frame from this moment on, one per refresh.
    std::chrono::steady_clock::time_point nextRefresh{};
    std::chrono::steady_clock::duration refreshPeriod{};
    std::string startError;
    bool quit = false;
    INT exitCode = 0;
    long long framesRun = 0;
    long long turn = 0; // turns that ran RunFrame or failed it
    bool endAsked = false; // EndAfterThisTurn
    long long framesPresented = 0;
    bool closed = false;
    bool presentedUnseen = false; // the last presented frame skipped its pixel work
    bool appInitialised = false; // InitApp ran, so ShutdownApp is owed
    int pausedDepth = 0;
};
