#include "engine/graphics/Draw2D.h"

#include "engine/graphics/Device.h"
#include "engine/graphics/MatrixOps.h"
#include "engine/graphics/RenderStateCache.h"
#include "platform/d3dx8.h"

namespace {

constexpr UINT INITIAL_SCREEN_WIDTH = 320;
constexpr UINT INITIAL_SCREEN_HEIGHT = 240;

// What BeginDraw2D replaced, in the order it set them.
struct Saved2DState {
    DWORD alphaArg1, alphaArg2, alphaOp;
    DWORD fillMode, lighting, cullMode, zFunc, zWriteEnable;
    IDirect3DTexture8* texture0;
    IDirect3DTexture8* texture1;
} saved;

} // namespace

UINT screenWidth = INITIAL_SCREEN_WIDTH;
UINT screenHeight = INITIAL_SCREEN_HEIGHT;
D3DMATRIX screenScaleMatrix = IdentityMatrix();
D3DMATRIX currentWorld = IdentityMatrix();

void SetScreenSize(UINT width, UINT height)
{
    screenWidth = width;
    screenHeight = height;
    currentWorld = IdentityMatrix();
    screenScaleMatrix = IdentityMatrix();
    ScaleMatrixRowsAndTranslation(&screenScaleMatrix, static_cast<float>(width), static_cast<float>(height), 1.0f);
}

void SetWorldTransform(const D3DMATRIX& matrix)
{
    currentWorld = matrix;
    ScaleMatrixRowsAndTranslation(&currentWorld, static_cast<float>(screenWidth), static_cast<float>(screenHeight),
                                  1.0f);
    if (IDirect3DDevice8* device = GetD3DDevice())
        device->SetTransform(D3DTS_WORLD, &currentWorld);
}

void BeginDraw2D()
{
    IDirect3DDevice8* device = GetD3DDevice();
    if (device) {
        IDirect3DSurface8* backBuffer = nullptr;
        if (SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer) {
            D3DSURFACE_DESC desc;
            if (SUCCEEDED(backBuffer->GetDesc(&desc)))
                SetScreenSize(desc.Width, desc.Height);
            backBuffer->Release();
        }
    }

    D3DMATRIX projection = {};
    projection._11 = 2.0f / static_cast<float>(screenWidth);
    projection._22 = 2.0f / static_cast<float>(screenHeight);
    projection._33 = 1.0f;
    projection._44 = 1.0f;
    const D3DMATRIX identity = IdentityMatrix();
    if (device) {
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetTransform(D3DTS_VIEW, &identity);
    }
    SetWorldTransform(identity);

    saved.texture0 = boundTextureCache[0];
    saved.texture1 = boundTextureCache[1];
    for (DWORD stage = 0; stage < 2; ++stage) {
        if (boundTextureCache[stage]) {
            if (device)
                device->SetTexture(stage, nullptr);
            boundTextureCache[stage] = nullptr;
        }
    }

    saved.alphaArg1 = textureStageCache[0][D3DTSS_ALPHAARG1];
    SetTextureStageStateCached(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    saved.alphaArg2 = textureStageCache[0][D3DTSS_ALPHAARG2];
    SetTextureStageStateCached(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    saved.alphaOp = textureStageCache[0][D3DTSS_ALPHAOP];
    SetTextureStageStateCached(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    saved.fillMode = renderStateCache[D3DRS_FILLMODE];
    SetRenderStateCached(D3DRS_FILLMODE, D3DFILL_SOLID);
    saved.lighting = renderStateCache[D3DRS_LIGHTING];
    SetRenderStateCached(D3DRS_LIGHTING, FALSE);
    saved.cullMode = renderStateCache[D3DRS_CULLMODE];
    SetRenderStateCached(D3DRS_CULLMODE, D3DCULL_NONE);
    saved.zFunc = renderStateCache[D3DRS_ZFUNC];
    SetRenderStateCached(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    saved.zWriteEnable = renderStateCache[D3DRS_ZWRITEENABLE];
    SetRenderStateCached(D3DRS_ZWRITEENABLE, FALSE);
}

void EndDraw2D()
{
    SetRenderStateCached(D3DRS_ZWRITEENABLE, saved.zWriteEnable);
    SetRenderStateCached(D3DRS_ZFUNC, saved.zFunc);
    SetRenderStateCached(D3DRS_CULLMODE, saved.cullMode);
    SetRenderStateCached(D3DRS_LIGHTING, saved.lighting);
    SetRenderStateCached(D3DRS_FILLMODE, saved.fillMode);
    SetTextureStageStateCached(0, D3DTSS_ALPHAOP, saved.alphaOp);
    SetTextureStageStateCached(0, D3DTSS_ALPHAARG2, saved.alphaArg2);
    SetTextureStageStateCached(0, D3DTSS_ALPHAARG1, saved.alphaArg1);
    BindTextureCached(1, saved.texture1);
    BindTextureCached(0, saved.texture0);
}
