#include "engine/graphics/Device.h"

#include "engine/graphics/RenderStateCache.h"

namespace {

IDirect3DDevice8* currentDevice = nullptr;

} // namespace

IDirect3DDevice8* GetD3DDevice() { return currentDevice; }

void SetD3DDevice(IDirect3DDevice8* device)
{
    currentDevice = device;
    ClearRenderStateCaches();
    if (device) {
        InitRenderStateCache();
        InitTextureStageCache();
    }
}
