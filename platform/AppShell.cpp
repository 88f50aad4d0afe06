#include "platform/AppShell.h"

#include "platform/InputFeed.h"
#include "platform/Screenshot.h"
#include "platform/SdlInput.h"
#include "platform/Win32Input.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

SDL_Window* SdlWindow(HWND window) { return reinterpret_cast<SDL_Window*>(window); }

// What the shell needs to show frames; absent in headless runs.
struct Presenter {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};
Presenter presenter;
SDL_Cursor* classCursor = nullptr;
std::vector<std::uint32_t> lastPresented;
int lastPresentedWidth = 0, lastPresentedHeight = 0;

} // namespace

void SetWindowClassCursor(HWND window, int cursorId)
{
    if (!window || cursorId != IDC_SIZEALL)
        return;
    if (!classCursor)
        classCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEALL);
    if (classCursor) // the dummy video driver has no system cursors
        SDL_SetCursor(classCursor);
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
    if (d3dDevice->SkipsPixelWork())
        return S_OK; // nothing drawn, nobody shown
    const std::uint32_t* pixels = d3dDevice->BackBufferPixels();
    if (!options.screenshot.empty()) {
        lastPresented.assign(pixels, pixels + static_cast<std::size_t>(w) * h);
        lastPresentedWidth = w;
        lastPresentedHeight = h;
    }
    if (!presenter.texture)
        return S_OK;
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(presenter.texture, nullptr, &target, &pitch) == 0) {
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<std::uint8_t*>(target) + static_cast<std::size_t>(y) * pitch,
                        pixels + static_cast<std::size_t>(y) * w, static_cast<std::size_t>(w) * 4);
        SDL_UnlockTexture(presenter.texture);
    }
    SDL_RenderCopy(presenter.renderer, presenter.texture, nullptr, nullptr);
    SDL_RenderPresent(presenter.renderer);
    return S_OK;
}

HRESULT CAppShell::Start(HINSTANCE)
{
    if (options.headless)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        startError = std::string("cannot start the video system: ") + SDL_GetError();
        return E_FAIL;
    }
    SDL_Window* window = SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          static_cast<int>(clientWidth), static_cast<int>(clientHeight),
                                          options.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (!window) {
        startError = std::string("cannot create the window: ") + SDL_GetError();
        SDL_Quit();
        return E_FAIL;
    }
    mainWindow = reinterpret_cast<HWND>(window);
    SetWindowClientSize(static_cast<int>(clientWidth), static_cast<int>(clientHeight));

    if (!options.headless) {
        // No vsync: the software renderer would otherwise sleep to simulate it,
        // and the loop must turn as fast as it can.
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        presenter.renderer = SDL_CreateRenderer(window, -1, 0);
        if (presenter.renderer)
            presenter.texture = SDL_CreateTexture(presenter.renderer, SDL_PIXELFORMAT_ARGB8888,
                                                  SDL_TEXTUREACCESS_STREAMING, static_cast<int>(clientWidth),
                                                  static_cast<int>(clientHeight));
        if (!presenter.texture) {
            startError = std::string("cannot present frames: ") + SDL_GetError();
            if (presenter.renderer)
                SDL_DestroyRenderer(presenter.renderer);
            presenter.renderer = nullptr;
            SDL_DestroyWindow(window);
            mainWindow = nullptr;
            SDL_Quit();
            return E_FAIL;
        }
    }

    HRESULT hr = InitApp();
    if (FAILED(hr)) {
        startError = "the application could not initialise";
        return hr;
    }
    d3dDevice = new IDirect3DDevice8(clientWidth, clientHeight);
    hr = CreateDeviceObjects();
    if (SUCCEEDED(hr))
        hr = RestoreDeviceState();
    if (FAILED(hr)) {
        ReleaseDeviceState();
        DestroyDeviceObjects();
        d3dDevice->Release();
        d3dDevice = nullptr;
        startError = "the device objects could not be created";
        return hr;
    }
    active = true;
    ready = true;
    if (options.headless) {
        // A real window is activated when it opens; the dummy driver never reports focus.
        GetInputFeed().focused = true;
        HandleMessage(mainWindow, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    return S_OK;
}

void CAppShell::PumpEvents(bool wait)
{
    SDL_Event event;
    bool have = wait ? SDL_WaitEvent(&event) != 0 : SDL_PollEvent(&event) != 0;
    while (have && !quit) {
        FeedSdlEvent(event);
        switch (event.type) {
        case SDL_QUIT:
            HandleMessage(mainWindow, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                HandleMessage(mainWindow, WM_ACTIVATE, WA_ACTIVE, 0);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                HandleMessage(mainWindow, WM_ACTIVATE, WA_INACTIVE, 0);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                active = false;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                active = true;
                break;
            case SDL_WINDOWEVENT_CLOSE:
                HandleMessage(mainWindow, WM_CLOSE, 0, 0);
                break;
            default:
                break;
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_RIGHT)
                HandleMessage(mainWindow, WM_CONTEXTMENU, 0, 0);
            break;
        default:
            break;
        }
        have = !quit && SDL_PollEvent(&event) != 0;
    }
}

INT CAppShell::RunMessageLoop()
{
    if (options.frames == 0) {
        if (framesReachedHook)
            framesReachedHook();
        HandleMessage(mainWindow, WM_CLOSE, 0, 0);
    }
    long turn = 0;
    while (!quit) {
        PumpEvents(!active);
        if (quit || !active || !ready)
            continue;
        ++turn;
        if (turnHook)
            turnHook(turn);
        if (d3dDevice)
            d3dDevice->SkipPixelWork(!SomeoneSees(turn));
        if (FAILED(RunFrame())) {
            HandleMessage(mainWindow, WM_CLOSE, 0, 0);
            continue;
        }
        ++framesRun;
        if (options.frames > 0 && framesRun >= options.frames) {
            if (framesReachedHook)
                framesReachedHook();
            HandleMessage(mainWindow, WM_CLOSE, 0, 0);
        }
    }
    return exitCode;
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

// A window shows every frame; a headless run only the last presented one, in
// its screenshot. When the run's last turn is known, only the turns within
// the longest gap between presented frames before it can present that one.
bool CAppShell::SomeoneSees(long turn) const
{
    if (!options.headless || options.rasteriseAll)
        return true;
    if (options.screenshot.empty())
        return false;
    return options.frames < 0 || longestPresentGap <= 0 || turn + longestPresentGap >= options.frames;
}

void CAppShell::WriteScreenshot()
{
    if (options.screenshot.empty())
        return;
    if (lastPresented.empty()) { // nothing was presented: the picture is the cleared frame
        lastPresentedWidth = static_cast<int>(clientWidth);
        lastPresentedHeight = static_cast<int>(clientHeight);
        lastPresented.assign(static_cast<std::size_t>(lastPresentedWidth) * lastPresentedHeight, 0);
    }
    if (!WritePngScreenshot(options.screenshot.c_str(), lastPresented.data(), lastPresentedWidth,
                            lastPresentedHeight))
        std::fprintf(stderr, "swimlab: cannot write the screenshot %s\n", options.screenshot.c_str());
}

void CAppShell::Close()
{
    if (closed)
        return;
    closed = true;
    ready = false;
    WriteScreenshot();
    ReleaseDeviceState();
    DestroyDeviceObjects();
    if (d3dDevice) {
        d3dDevice->Release();
        d3dDevice = nullptr;
    }
    ShutdownApp();
    if (presenter.texture)
        SDL_DestroyTexture(presenter.texture);
    if (presenter.renderer)
        SDL_DestroyRenderer(presenter.renderer);
    presenter = {};
    if (classCursor) {
        SDL_FreeCursor(classCursor);
        classCursor = nullptr;
    }
    if (mainWindow)
        SDL_DestroyWindow(SdlWindow(mainWindow));
    mainWindow = nullptr;
    SDL_Quit();
    quit = true;
    exitCode = 0;
}
