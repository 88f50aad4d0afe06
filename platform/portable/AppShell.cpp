#include "platform/AppShell.h"

#include "platform/InputFeed.h"
#include "platform/ShellBackend.h"
#include "platform/StopSignal.h"
#include "platform/portable/Screenshot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace {

// The backend whose window is open: the window-class cursor goes to it.
CShellBackend* windowBackend = nullptr;

} // namespace

void SetWindowClassCursor(HWND window, LPCSTR cursorName)
{
    if (window && windowBackend)
        windowBackend->SetClassCursor(cursorName);
}

CAppShell::CAppShell()
{
    std::snprintf(windowTitle, sizeof windowTitle, "%s", "D3D8 Application");
}

CAppShell::~CAppShell() = default;

HRESULT CAppShell::RunFrame() { return S_OK; }
HRESULT CAppShell::ApplyWindowStyle() { return S_OK; }
HRESULT CAppShell::AcceptDevice(const D3DSURFACE_DESC*) { return S_OK; }
HRESULT CAppShell::InitApp() { return S_OK; }
HRESULT CAppShell::CreateDeviceObjects() { return S_OK; }
HRESULT CAppShell::RestoreDeviceState() { return S_OK; }
HRESULT CAppShell::StepFrame() { return S_OK; }
HRESULT CAppShell::DrawFrame() { return S_OK; }
HRESULT CAppShell::ReleaseDeviceState() { return S_OK; }
HRESULT CAppShell::DestroyDeviceObjects() { return S_OK; }
HRESULT CAppShell::ShutdownApp() { return S_OK; }

HRESULT CAppShell::CheckDevice()
{
    if (!d3dDevice)
        return E_FAIL;
    const HRESULT hr = d3dDevice->TestCooperativeLevel();
    if (hr == D3DERR_DEVICELOST)
        return S_OK; // drawing has no visible effect until the device returns
    if (hr == D3DERR_DEVICENOTRESET)
        return ResetDevice();
    return hr;
}

HRESULT CAppShell::ResetDevice()
{
    ready = false;
    ReleaseDeviceState();
    HRESULT hr = d3dDevice->Reset(clientWidth, clientHeight);
    if (SUCCEEDED(hr))
        hr = RestoreDeviceState();
    ready = SUCCEEDED(hr);
    return hr;
}

HRESULT CAppShell::PresentFrame()
{
    if (!d3dDevice)
        return E_FAIL;
    presentedUnseen = d3dDevice->SkipsPixelWork();
    if (presentedUnseen)
        return S_OK; // nothing drawn, nobody shown
    ShellFrame frame;
    frame.size = d3dDevice->BackBufferSize();
    frame.width = static_cast<int>(d3dDevice->BackBufferWidth());
    frame.height = static_cast<int>(d3dDevice->BackBufferHeight());
    // The backend gives back the allocations it is done with; until it has
    // one, or after the back buffer changed size, a new one is made.
    if (spareFrameSize != frame.size)
        spareFrame.reset();
    if (!spareFrame) {
        spareFrame.reset(new (std::nothrow) std::uint32_t[frame.size]);
        spareFrameHolds = 0;
    }
    spareFrameSize = frame.size;
    if (!spareFrame) {
        presentFailed = true;
        return E_OUTOFMEMORY;
    }
    frame.pixels = std::move(spareFrame);
    frame.holds = spareFrameHolds;
    d3dDevice->SwapBackBuffer(frame.pixels, frame.holds);
    // The backend shows only the rows that changed since the frame it got last.
    std::uint64_t before = 0;
    backend->UseLastPresented([&](const ShellFrame& last) {
        if (last.width == frame.width && last.height == frame.height)
            before = last.holds;
    });
    UINT first = 0, end = 0;
    d3dDevice->RowsChanged(before, frame.holds, first, end);
    frame.changedFirst = static_cast<int>(first);
    frame.changedEnd = static_cast<int>(end);
    if (frameSink)
        frameSink(frame.pixels.get(), frame.width, frame.height);
    backend->Present(frame);
    // The backend keeps the frame as it is until the next present: the
    // next frame copies from it what it draws alike.
    backend->UseLastPresented([&](const ShellFrame& shown) { d3dDevice->UseReferenceFrame(shown.pixels.get()); });
    if (frame.size == spareFrameSize) {
        spareFrame = std::move(frame.pixels);
        spareFrameHolds = frame.holds;
    }
    ++framesPresented;
    NotePresented();
    return S_OK;
}

// At most one frame per refresh: the next is due one period after this one,
// or one period from now when the loop fell a whole period behind.
void CAppShell::NotePresented()
{
    if (options.headless)
        return;
    const auto now = std::chrono::steady_clock::now();
    nextRefresh += refreshPeriod;
    if (nextRefresh <= now)
        nextRefresh = now + refreshPeriod;
}

HRESULT CAppShell::Start(HINSTANCE)
{
    CatchStopSignals();
    backend = options.headless ? CreateHeadlessBackend() : CreateWindowBackend();
    std::string error;
    if (!backend->CreateMainWindow(windowTitle, static_cast<int>(clientWidth), static_cast<int>(clientHeight), error))
        return FailStart(E_FAIL, error);
    mainWindow = backend->MainWindow();
    windowBackend = backend.get();

    appInitialised = true;
    HRESULT hr = InitApp();
    if (FAILED(hr))
        return FailStart(hr, "the application could not initialise");
    hr = CreateSoftwareDevice(clientWidth, clientHeight, &d3dDevice);
    if (FAILED(hr))
        return FailStart(hr, "cannot allocate a back buffer of " + std::to_string(clientWidth) + " x " +
                                 std::to_string(clientHeight) + " pixels");
    spareFrame.reset(); // allocations of the back buffer's size
    // No rate, no refresh to keep to: the backend says which frames it shows.
    const int rate = backend->RefreshRate();
    refreshPeriod = rate > 0 ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(1.0 / rate))
                             : std::chrono::steady_clock::duration::zero();
    hr = CreateDeviceObjects();
    if (SUCCEEDED(hr))
        hr = RestoreDeviceState();
    if (FAILED(hr))
        return FailStart(hr, "the device objects could not be created");
    active = true;
    ready = true;
    if (options.headless) {
        // A shown window is activated when it opens; a headless run has none, so
        // the shell gives it the focus.
        GetInputFeed().focused = true;
        HandleMessage(mainWindow, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    return S_OK;
}

void CAppShell::ShowMessage(const std::string& text) { backend->ShowMessage(text.c_str()); }

bool CAppShell::WatchedInRealTime() const { return backend && backend->WatchedInRealTime(); }

void CAppShell::EndAfterThisTurn()
{
    endAsked = true;
    if (d3dDevice)
        d3dDevice->SkipPixelWork(false); // the frame closed on becomes the screenshot
}

HRESULT CAppShell::FailStart(HRESULT hr, const std::string& reason)
{
    startError = reason;
    TearDown();
    backend->ShowMessage(startError.c_str());
    return hr;
}

void CAppShell::PumpEvents(bool wait)
{
    backend->PumpEvents(wait, [this](ShellEvent event) { return HandleShellEvent(event); });
}

bool CAppShell::HandleShellEvent(ShellEvent event)
{
    switch (event) {
    case ShellEvent::CLOSE: HandleMessage(mainWindow, WM_CLOSE, 0, 0); break;
    case ShellEvent::FOCUS_GAINED: HandleMessage(mainWindow, WM_ACTIVATE, WA_ACTIVE, 0); break;
    case ShellEvent::FOCUS_LOST: HandleMessage(mainWindow, WM_ACTIVATE, WA_INACTIVE, 0); break;
    case ShellEvent::MINIMISED: active = false; break;
    case ShellEvent::RESTORED: active = true; break;
    case ShellEvent::CONTEXT_MENU: HandleMessage(mainWindow, WM_CONTEXTMENU, 0, 0); break;
    case ShellEvent::DISPLAY_LOST: EndWithoutDisplay(); break;
    }
    return !quit;
}

INT CAppShell::RunMessageLoop()
{
    if (options.frames == 0) {
        if (framesReachedHook)
            framesReachedHook();
        HandleMessage(mainWindow, WM_CLOSE, 0, 0);
    }
    if (!quit)
        backend->RunLoop([this] { return RunTurn(); });
    // For scripts/time-window.sh.
    if (std::getenv("SWIMLAB_COUNT_PRESENTED"))
        std::fprintf(stderr, "swimlab: presented %lld frames\n", framesPresented);
    const int stopSignal = StopSignalReceived();
    return stopSignal != 0 ? 128 + stopSignal : exitCode;
}

bool CAppShell::RunTurn()
{
    if (StopSignalReceived() != 0) {
        HandleMessage(mainWindow, WM_CLOSE, 0, 0);
        return false;
    }
    PumpEvents(!active);
    if (quit || !active || !ready)
        return !quit;
    ++turn;
    backend->BeginTurn(turn);
    if (turnHook)
        turnHook(turn);
    if (d3dDevice)
        d3dDevice->SkipPixelWork(!SomeoneSees(turn));
    if (FAILED(RunFrame()) || presentFailed) {
        if (presentFailed)
            ShowMessage("cannot present frames: out of memory");
        HandleMessage(mainWindow, WM_CLOSE, 0, 0);
        return !quit;
    }
    ++framesRun;
    if (turnEndHook)
        turnEndHook(turn);
    if ((options.frames > 0 && framesRun >= options.frames) || endAsked) {
        if (framesReachedHook)
            framesReachedHook();
        HandleMessage(mainWindow, WM_CLOSE, 0, 0);
    }
    if (!quit && !options.headless)
        WaitForTurnEnd();
    return !quit;
}

// A window's turn ends at the later of the pace's deadline and, while
// nothing can change until input comes, the next refresh: one sleep for both.
void CAppShell::WaitForTurnEnd()
{
    const auto now = std::chrono::steady_clock::now();
    auto end = pacer.NextDeadline(now);
    if (idleHook && idleHook())
        end = std::max({end, nextRefresh, now + refreshPeriod / 4});
    if (end > now)
        std::this_thread::sleep_until(end);
}

LRESULT CAppShell::HandleMessage(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        Close();
    return 0;
}

void CAppShell::SetPaused(bool paused)
{
    pausedDepth += paused ? 1 : -1;
    ready = pausedDepth <= 0 && d3dDevice != nullptr;
}

// A window shows one frame per display refresh: the first drawn once a
// refresh is due that its backend would show (a backend with no refresh to
// keep to, the page's, says itself which it shows). A headless run shows
// only the last presented one, in its screenshot. When the run's last turn
// is known, only the turns within the longest gap between presented frames
// before it can present that one, which a window shows too: each of them is
// rasterised, so that the frame the run closes on is. A recording sees
// every frame. A headless run that
// does not know it ends by EndAfterThisTurn, which has its last frame
// rasterised, or by a signal, whose close draws the frame it closes on.
bool CAppShell::SomeoneSees(long turn) const
{
    if (options.rasteriseAll || options.everyFrame || frameSink)
        return true;
    const bool mayPresentTheLast =
        options.frames >= 0 && (longestPresentGap <= 0 || turn + longestPresentGap >= options.frames);
    if (!options.headless)
        return mayPresentTheLast || (backend->WouldShowFrame() && std::chrono::steady_clock::now() >= nextRefresh);
    return !options.screenshot.empty() && mayPresentTheLast;
}

bool CAppShell::WriteScreenshot()
{
    if (options.screenshot.empty())
        return true;
    if (presentedUnseen && d3dDevice) { // a run stopped early: the frame it closes on is drawn now
        d3dDevice->SkipPixelWork(false);
        DrawFrame();
        PresentFrame();
    }
    std::string error;
    bool presented = false, written = false;
    backend->UseLastPresented([&](const ShellFrame& frame) {
        presented = true;
        written = WriteScreenshotFile(options.screenshot.c_str(), frame.pixels.get(), frame.width, frame.height, error);
    });
    if (!presented) { // nothing was presented: the picture is the cleared frame
        const std::vector<std::uint32_t> cleared(static_cast<std::size_t>(clientWidth) * clientHeight, 0);
        written = WriteScreenshotFile(options.screenshot.c_str(), cleared.data(), static_cast<int>(clientWidth),
                                      static_cast<int>(clientHeight), error);
    }
    if (written)
        return true;
    backend->ShowMessage(("cannot write the screenshot " + error).c_str());
    return false;
}

void CAppShell::Close()
{
    if (closed)
        return;
    const bool written = WriteScreenshot();
    TearDown();
    if (!written || presentFailed)
        exitCode = EXIT_OUTPUT_FAILED;
}

// Nobody chose this end, and nobody can go on with the run: it ends with
// what its planned end writes, and its exit status says it did not close
// normally.
void CAppShell::EndWithoutDisplay()
{
    if (closed)
        return;
    backend->ShowMessage("the window's display connection was lost: the run ends here");
    if (framesReachedHook)
        framesReachedHook();
    Close();
    exitCode = EXIT_OUTPUT_FAILED;
}

void CAppShell::TearDown()
{
    closed = true;
    ready = false;
    if (d3dDevice) {
        ReleaseDeviceState();
        DestroyDeviceObjects();
        d3dDevice->Release();
        d3dDevice = nullptr;
    }
    if (appInitialised) {
        appInitialised = false;
        ShutdownApp();
    }
    windowBackend = nullptr;
    backend->DestroyMainWindow();
    mainWindow = nullptr;
    quit = true;
    exitCode = 0;
}
