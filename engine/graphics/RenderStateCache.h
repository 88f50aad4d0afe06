// The engine's record of the device's render states, texture-stage states and
// bound textures. Engine code changes device state through these setters, so
// it can save and restore states and skip redundant texture binds.
#pragma once

#include "platform/d3d8.h"

extern DWORD renderStateCache[D3D_RENDER_STATE_COUNT];
extern DWORD textureStageCache[D3D_TEXTURE_STAGE_COUNT][D3D_TEXTURE_STAGE_STATE_COUNT];
extern IDirect3DTexture8* boundTextureCache[D3D_TEXTURE_STAGE_COUNT];

// Always issued to the device, even when the cache already holds the value.
void SetRenderStateCached(D3DRENDERSTATETYPE state, DWORD value);
void SetTextureStageStateCached(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
// Binds only when the texture differs from the one recorded for the stage.
void BindTextureCached(DWORD stage, IDirect3DTexture8* texture);
// Records a value without touching the device; the cache has one block, 0.
void RecordRenderState(int block, D3DRENDERSTATETYPE state, DWORD value);

// Zeroes every cache (the application's one-time initialisation).
void ClearRenderStateCaches();
// Fill the caches with the engine's defaults; the second reads back the
// textures bound on the device.
void InitRenderStateCache();
void InitTextureStageCache();

// Blend modes of sprites and text.
constexpr int BLEND_OPAQUE = 0;
constexpr int BLEND_ALPHA = 1;
constexpr int BLEND_ADDITIVE = 2;

// Sets the three blend states for a mode; any other value changes nothing.
void ApplyBlendMode(int mode);

// Applies a blend mode for its lifetime, then puts the three blend states
// back as they were (destination, source, then the enable).
class CBlendModeScope {
public:
    explicit CBlendModeScope(int mode);
    ~CBlendModeScope();
    CBlendModeScope(const CBlendModeScope&) = delete;
    CBlendModeScope& operator=(const CBlendModeScope&) = delete;

private:
    DWORD savedEnable, savedSource, savedDestination;
};
