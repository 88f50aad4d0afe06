#include "app/Device.h"

#include "app/MainApp.h"
#include "engine/graphics/RenderStateCache.h"

namespace {

IDirect3DDevice8* standaloneDevice = nullptr;

} // namespace

IDirect3DDevice8* GetD3DDevice()
{
    if (const CMainApp* app = GetMainApp())
        return app->Device();
    return standaloneDevice;
}

HWND GetMainWindow()
{
    const CMainApp* app = GetMainApp();
    return app ? app->Window() : nullptr;
}

void SetStandaloneDevice(IDirect3DDevice8* device)
{
    standaloneDevice = device;
    // As the application does for its own device: the caches start empty
    // and, with a device, hold the engine's recorded defaults.
    ClearRenderStateCaches();
    if (device) {
        InitRenderStateCache();
        InitTextureStageCache();
    }
}
