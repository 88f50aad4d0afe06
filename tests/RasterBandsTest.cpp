// A large frame shaded in bands on several threads has every pixel of the
// same frame shaded on one thread: blended triangles over each other, rows
// across the bands' edges, spans to the right edge that run on into the
// next row.
#include "platform/raster/RasterBands.h"
#include "platform/raster/Rasteriser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720; // large enough for bands

// A patterned frame, so that a blend of the wrong pixel shows.
std::vector<std::uint32_t> Background()
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(WIDTH) * HEIGHT + TARGET_SLACK);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    return pixels;
}

std::vector<std::uint32_t> Draw(bool oneThread)
{
    std::vector<std::uint32_t> pixels = Background();
    RenderTarget target{pixels.data(), WIDTH, HEIGHT};
    if (oneThread)
        target.bandLast = HEIGHT - 1;
    RasterState state{};
    state.transform = D3DMATRIX{};
    state.transform._11 = state.transform._22 = state.transform._33 = state.transform._44 = 1.0f;
    state.texture = nullptr;
    state.stage = {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                   D3DTEXF_POINT, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP};
    state.blendEnable = true;
    state.srcBlend = D3DBLEND_SRCALPHA;
    state.destBlend = D3DBLEND_INVSRCALPHA;
    state.cullMode = D3DCULL_NONE;
    // A full-frame quad, then slanted triangles whose colours run across it.
    const std::vector<TexturedVertex> strip = {{-1.0f, 1.0f, 0.0f, 0x80FF0000u, 0, 0},
                                               {1.0f, 1.0f, 0.0f, 0x8000FF00u, 1, 0},
                                               {-1.0f, -1.0f, 0.0f, 0x800000FFu, 0, 1},
                                               {1.0f, -1.0f, 0.0f, 0xC0FFFFFFu, 1, 1}};
    DrawTriangles(target, state, strip.data(), D3DPT_TRIANGLESTRIP, 2);
    const std::vector<TexturedVertex> list = {{-0.9f, 0.95f, 0.0f, 0x60FF8000u, 0, 0},
                                              {1.0f, 0.2f, 0.0f, 0xA00080FFu, 0, 0},
                                              {-0.3f, -0.97f, 0.0f, 0x30FFFF00u, 0, 0},
                                              {0.99f, 0.9f, 0.0f, 0x9020FF20u, 0, 0},
                                              {1.0f, -1.0f, 0.0f, 0x50FF00FFu, 0, 0},
                                              {-1.0f, 0.0f, 0.0f, 0x70808080u, 0, 0}};
    DrawTriangles(target, state, list.data(), D3DPT_TRIANGLELIST, 2);
    return pixels;
}

TEST(RasterBands, ABandedFrameHasThePixelsOfOneShadedOnOneThread)
{
    ASSERT_GE(static_cast<std::int64_t>(WIDTH) * HEIGHT, BANDED_FRAME_PIXELS);
    const std::vector<std::uint32_t> banded = Draw(false);
    const std::vector<std::uint32_t> single = Draw(true);
    ASSERT_EQ(banded.size(), single.size());
    std::size_t differing = 0, first = banded.size();
    for (std::size_t i = 0; i < banded.size(); ++i)
        if (banded[i] != single[i] && differing++ == 0)
            first = i;
    EXPECT_EQ(differing, 0u) << "first at row " << first / WIDTH << ", column " << first % WIDTH;
    // The drawing reached every row: it is not a comparison of two untouched frames.
    const std::vector<std::uint32_t> untouched = Background();
    for (std::size_t y = 0; y < HEIGHT; y += HEIGHT / 8) {
        const std::size_t rightEdge = y * WIDTH + WIDTH - 1;
        EXPECT_NE(banded[rightEdge], untouched[rightEdge]) << y;
    }
}

} // namespace
