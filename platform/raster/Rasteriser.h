// The fixed-function triangle pipeline of the software device: transform,
// viewport, edge set-up, span loop, sample, combine, blend. The device hands
// it a snapshot of the states it honours; everything else is ignored.
#pragma once

#include "platform/d3d8.h"

#include <cstdint>

// Texture-stage 0 as the pipeline reads it.
struct RasterTextureStage {
    DWORD colourOp, colourArg1, colourArg2;
    DWORD alphaOp, alphaArg1, alphaArg2;
    DWORD magFilter, minFilter;
    DWORD addressU, addressV;
};

struct RasterState {
    D3DMATRIX transform; // world × view × projection
    const IDirect3DTexture8* texture; // null: the texture argument reads opaque white
    RasterTextureStage stage;
    bool blendEnable;
    DWORD srcBlend, destBlend;
    DWORD cullMode;
};

// Pixels past a target's last one that the stages may read and write back
// unchanged, so that every span blends in whole groups of four.
constexpr int TARGET_SLACK = 3;

struct RenderTarget {
    std::uint32_t* pixels; // rows from the top, width pixels each, then TARGET_SLACK more
    int width, height;
};

// Draws `primitives` triangles of a list or a strip starting at `vertices`.
void DrawTriangles(const RenderTarget& target, const RasterState& state, const TexturedVertex* vertices,
                   D3DPRIMITIVETYPE type, UINT primitives);
