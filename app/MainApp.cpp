#include "app/MainApp.h"

#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Device.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/RenderStateCache.h"
#include "engine/services/FontManager.h"
#include "engine/services/InputDeviceSet.h"
#include "engine/services/Log.h"
#include "engine/services/MainWindow.h"
#include "engine/services/WorkingFolder.h"
#include "platform/d3dx8.h"
#include "world/Controls.h"
#include "world/World.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

CMainApp* mainApp = nullptr;

constexpr const char* WINDOW_TITLE = "Swimlab";
constexpr const char* CONFIG_FILE_NAME = "main.INI";
constexpr const char* DATA_FOLDER = "Data\\";
constexpr DWORD PROFILE_VALUE_SIZE = 256;

void LogCheckpoint(int line) { LogPrintf("\n%d %s", line, __FILE__); }

// Reads one client side from the profile; a value that is not a number, or is
// zero, negative or absurdly large, leaves the current value in place.
void ReadClientSide(const char* path, const char* key, DWORD& side)
{
    char defaultText[16];
    std::snprintf(defaultText, sizeof defaultText, "%d", static_cast<int>(side));
    char text[PROFILE_VALUE_SIZE];
    GetPrivateProfileStringA("Screen", key, defaultText, text, sizeof text, path);
    int value = 0;
    if (std::sscanf(text, "%d", &value) == 1 && value > 0 && value <= MAX_CLIENT_SIDE)
        side = static_cast<DWORD>(value);
}

} // namespace

CMainApp* GetMainApp() { return mainApp; }

void SetupTransforms()
{
    IDirect3DDevice8* device = GetD3DDevice();
    if (!device)
        return;
    UINT width = 0, height = 0;
    IDirect3DSurface8* backBuffer = nullptr;
    if (SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer) {
        D3DSURFACE_DESC desc;
        if (SUCCEEDED(backBuffer->GetDesc(&desc))) {
            width = desc.Width;
            height = desc.Height;
        }
        backBuffer->Release();
    }
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    D3DXMATRIX projection, view, world;
    D3DXMatrixOrthoLH(&projection, w, h, 0.0f, 1.0f);
    D3DXMatrixIdentity(&view);
    D3DXMatrixScaling(&world, w, h, 1.0f);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_WORLD, &world);
}

CMainApp::CMainApp()
{
    LogCheckpoint(__LINE__);
    mainApp = this;
    std::snprintf(windowTitle, sizeof windowTitle, "%s", WINDOW_TITLE);
    useDepthBuffer = false;
    showCursorWhenFullscreen = true;

    char path[MAX_PATH];
    GetSettingsFolder(path, sizeof path);
    std::strncat(path, "\\", sizeof path - std::strlen(path) - 1);
    std::strncat(path, CONFIG_FILE_NAME, sizeof path - std::strlen(path) - 1);
    ReadClientSide(path, "Width", clientWidth);
    ReadClientSide(path, "Height", clientHeight);

    world = nullptr;
    inputDevices = nullptr;
    // The world draws at least one step in every render-frequency span, and
    // every step while paused or playing; one turn more for safety.
    longestPresentGap = static_cast<long>(MAX_RENDER_FREQUENCY) + 1;
}

CMainApp::~CMainApp()
{
    if (mainApp == this)
        mainApp = nullptr;
}

HRESULT CMainApp::InitApp()
{
    LogCheckpoint(__LINE__);
    SetMainWindow(mainWindow);
    SetWindowClassCursor(mainWindow, IDC_SIZEALL);
    inputDevices = new CInputDeviceSet();
    EnterDataFolder(DATA_FOLDER);
    return S_OK;
}

HRESULT CMainApp::CreateDeviceObjects()
{
    LogCheckpoint(__LINE__);
    SetD3DDevice(d3dDevice);
    LogCheckpoint(__LINE__);
    LogCheckpoint(__LINE__);
    LogCheckpoint(__LINE__);
    SetupTransforms();
    LogCheckpoint(__LINE__);
    world = new (std::nothrow) CWorld(worldSeed);
    if (world && overlayAtStart)
        world->overlayShown = true;
    return S_OK;
}

void SetupDeviceState()
{
    SetRenderStateCached(D3DRS_LIGHTING, FALSE);
    SetRenderStateCached(D3DRS_DITHERENABLE, TRUE);
    SetRenderStateCached(D3DRS_ZENABLE, D3DZB_TRUE);
    GetD3DDevice()->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    GetD3DDevice()->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    SetupTransforms();
}

HRESULT CMainApp::RestoreDeviceState()
{
    SetupDeviceState();
    return S_OK;
}

HRESULT CMainApp::ReleaseDeviceState() { return S_OK; }

HRESULT CMainApp::DestroyDeviceObjects()
{
    delete world;
    world = nullptr;
    SetD3DDevice(nullptr);
    return S_OK;
}

HRESULT CMainApp::ShutdownApp()
{
    delete inputDevices;
    inputDevices = nullptr;
    SetMainWindow(nullptr);
    return S_OK;
}

HRESULT CMainApp::RunFrame()
{
    HRESULT r = StepFrame();
    if (r != S_OK)
        return r;
    if (!world || (!world->drawFlag && !world->paused))
        return S_OK;
    r = CheckDevice();
    if (r != S_OK)
        return r;
    DrawFrame();
    PresentFrame();
    return S_OK;
}

HRESULT CMainApp::StepFrame()
{
    if (inputDevices)
        inputDevices->UpdateAll();
    SetupTransforms();
    if (world) {
        world->Step();
        if (stepHook)
            stepHook(*world);
        if (world->playMode && ReadKeyControls()[Control::TOGGLE_PACE])
            paceOn = !paceOn;
        SetTurnPace(world->playMode && paceOn ? pace : 0);
    }
    return S_OK;
}

HRESULT CMainApp::DrawFrame()
{
    SetupTransforms();
    d3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    SetRenderStateCached(D3DRS_LIGHTING, FALSE);
    if (FAILED(d3dDevice->BeginScene()))
        return S_OK;
    SetRenderStateCached(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dDevice->SetTexture(0, nullptr);
    const DWORD zEnable = renderStateCache[D3DRS_ZENABLE];
    const DWORD zWrite = renderStateCache[D3DRS_ZWRITEENABLE];
    SetRenderStateCached(D3DRS_ZENABLE, D3DZB_FALSE);
    SetRenderStateCached(D3DRS_ZWRITEENABLE, FALSE);
    if (world)
        world->Draw();
    SetRenderStateCached(D3DRS_ZENABLE, zEnable);
    SetRenderStateCached(D3DRS_ZWRITEENABLE, zWrite);
    d3dDevice->EndScene();
    return S_OK;
}

LRESULT CMainApp::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CONTEXTMENU)
        return 0;
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
        if (inputDevices)
            inputDevices->AcquireAll();
        if (currentBitmapManager)
            currentBitmapManager->RefreshAll();
        if (currentFontManager)
            currentFontManager->RefreshAll();
    }
    return CAppShell::HandleMessage(window, message, wParam, lParam);
}
