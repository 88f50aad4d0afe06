#include "platform/AppShell.h"

#include "platform/InputFeed.h"
#include "platform/ShellBackend.h"
#include "platform/StopSignal.h"
#include "platform/portable/Screenshot.h"

#include <cstdio>
#include <vector>

namespace {

// The backend whose window is open: the window-class cursor goes to it.
CShellBackend* windowBackend = nullptr;
std::vector<std::uint32_t> lastPresented;
int lastPresentedWidth = 0, lastPresentedHeight = 0;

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
    const int w = static_cast<int>(d3dDevice->BackBufferWidth());
    const int h = static_cast<int>(d3dDevice->BackBufferHeight());
    presentedUnseen = d3dDevice->SkipsPixelWork();
    if (presentedUnseen)
        return S_OK; // nothing drawn, nobody shown
    const std::uint32_t* pixels = d3dDevice->BackBufferPixels();
    if (!options.screenshot.empty()) {
        lastPresented.assign(pixels, pixels + static_cast<std::size_t>(w) * h);
        lastPresentedWidth = w;
        lastPresentedHeight = h;
    }
    backend->Present(pixels, w, h);
    return S_OK;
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
    if (FAILED(RunFrame())) {
        HandleMessage(mainWindow, WM_CLOSE, 0, 0);
        return !quit;
    }
    ++framesRun;
    if (turnEndHook)
        turnEndHook(turn);
    if (options.frames > 0 && framesRun >= options.frames) {
        if (framesReachedHook)
            framesReachedHook();
        HandleMessage(mainWindow, WM_CLOSE, 0, 0);
    }
    if (!quit && !options.headless)
        pacer.Wait();
    return !quit;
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

// A window shows the frames its backend would show; a headless run only the
// last presented one, in its screenshot. When the run's last turn is known,
// only the turns within the longest gap between presented frames before it
// can present that one, which a window shows too.
bool CAppShell::SomeoneSees(long turn) const
{
    if (options.rasteriseAll)
        return true;
    const bool mayPresentTheLast =
        options.frames >= 0 && (longestPresentGap <= 0 || turn + longestPresentGap >= options.frames);
    if (!options.headless)
        return backend->WouldShowFrame() || mayPresentTheLast;
    if (options.screenshot.empty())
        return false;
    return options.frames < 0 || mayPresentTheLast;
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
    if (lastPresented.empty()) { // nothing was presented: the picture is the cleared frame
        lastPresentedWidth = static_cast<int>(clientWidth);
        lastPresentedHeight = static_cast<int>(clientHeight);
        lastPresented.assign(static_cast<std::size_t>(lastPresentedWidth) * lastPresentedHeight, 0);
    }
    std::string error;
    if (WritePngScreenshot(options.screenshot.c_str(), lastPresented.data(), lastPresentedWidth, lastPresentedHeight,
                           error))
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
    if (!written)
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
