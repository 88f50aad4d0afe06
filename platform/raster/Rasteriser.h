// The fixed-function triangle pipeline of the software device: transform,
// viewport, edge set-up, span loop, sample, combine, blend. The device hands
// it a snapshot of the states it honours; everything else is ignored.
#pragma once

#include "platform/d3d8.h"

#include <cstdint>
#include <memory>

namespace raster {
class BandWorkers;
}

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

// Rows first … end − 1; empty when first == end.
struct RowRange {
    int first, end;
    bool operator==(const RowRange&) const = default;
};

struct RenderTarget {
    std::uint32_t* pixels; // rows from the top, width pixels each, then TARGET_SLACK more
    int width, height;
};

// Triangles set up and not yet shaded: what was drawn since the target's
// pixels were last needed. They are shaded later, in horizontal bands on
// several threads; every pixel still meets the same draws in the same order,
// so the pixels are those of shading each draw at once.
class PendingShading {
public:
    PendingShading();
    ~PendingShading();
    PendingShading(const PendingShading&) = delete;
    PendingShading& operator=(const PendingShading&) = delete;

    bool Empty() const;
    // The whole target, its slack too, filled with `colour` before what is
    // drawn next. What was drawn before would be covered, so it is dropped.
    void Clear(std::uint32_t colour);
    // Called before each draw into `target`. When it begins a round that is
    // likely to differ from the last one (and bands and threads are to be
    // had), the round is shaded on the other threads while it is drawn.
    // `reference` is as for Shade: a round likely drawn as the last one waits
    // for Shade, to copy the bands drawn alike.
    void Begin(const RenderTarget& target, int bands, raster::BandWorkers& workers,
               const std::uint32_t* reference);
    // Shades all of it into `target`, the target it was drawn for, in up to
    // `bands` bands, and forgets it: a round, numbered from 1. `reference`,
    // when given, holds what the round shaded before this one made, unchanged
    // since: the bands this one clears and draws as that one did are copied
    // from it instead, or left alone where `targetHolds` names the round
    // whose pixels the target still holds (0: none) and they have not
    // changed since.
    void Shade(const RenderTarget& target, int bands, raster::BandWorkers& workers,
               const std::uint32_t* reference = nullptr, std::uint64_t targetHolds = 0);
    // The number of the last round shaded (0: none yet).
    std::uint64_t RoundsShaded() const;
    // The rows outside which rounds `since` and `round` (both shaded) left
    // the same pixels, as far as the bands tell.
    RowRange RowsChanged(std::uint64_t since, std::uint64_t round) const;

    struct Impl;

private:
    friend void DrawTriangles(const RenderTarget&, const RasterState&, const TexturedVertex*,
                              D3DPRIMITIVETYPE, UINT, PendingShading&);
    std::unique_ptr<Impl> impl;
};

// Sets up `primitives` triangles of a list or a strip starting at
// `vertices` for the target and adds them to `pending`. The state's texture
// must stay unchanged until they are shaded.
void DrawTriangles(const RenderTarget& target, const RasterState& state, const TexturedVertex* vertices,
                   D3DPRIMITIVETYPE type, UINT primitives, PendingShading& pending);
