// What the software rasteriser draws: coverage by the fill rule, culling,
// blending, sampling, the texture stage and its exact integer arithmetic.
#include "platform/raster/PixelMath.h"
#include "platform/d3d8.h"
#include "tests/support/DeviceDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

HRESULT Draw(IDirect3DDevice8& dev, const std::vector<TexturedVertex>& vertices, D3DPRIMITIVETYPE type)
{
    dev.BeginScene();
    const HRESULT hr = DrawInScene(dev, vertices, type);
    dev.EndScene();
    return hr;
}

// Additive drawing of a dim colour: a pixel drawn twice shows double.
void CountingState(IDirect3DDevice8& dev)
{
    FlatState(dev);
    dev.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    dev.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
}

constexpr DWORD ONCE = 0x10101010;

// A four-pixel colour operation applied to one pair of pixels.
template <typename Op4>
DWORD OnePixel(Op4 op, DWORD a, DWORD b)
{
    const auto lanes = [](DWORD x) { return reinterpret_cast<pixel::U8x16>(pixel::U32x4{} + x); };
    return reinterpret_cast<pixel::U32x4>(op(lanes(a), lanes(b)))[0];
}

} // namespace

// The top-left rule: pixel centres on a top or left edge are covered, on a
// right or bottom edge they are not.
TEST(Rasteriser, FillRuleCoversTopAndLeftEdgesOnly)
{
    IDirect3DDevice8 dev(8, 8);
    FlatState(dev);
    ASSERT_EQ(Draw(dev, {{0, 0, 0, 0xFFFFFFFF, 0, 0}, {5, 0, 0, 0xFFFFFFFF, 0, 0}, {5, 5, 0, 0xFFFFFFFF, 0, 0}},
                   D3DPT_TRIANGLELIST),
              S_OK);
    EXPECT_EQ(CountNonZero(dev), 15);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(dev, x, y) != 0, y <= x && x < 5) << x << ", " << y;

    dev.Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    Draw(dev, {{0, 5, 0, 0xFFFFFFFF, 0, 0}, {0, 0, 0, 0xFFFFFFFF, 0, 0}, {5, 5, 0, 0xFFFFFFFF, 0, 0}},
         D3DPT_TRIANGLELIST);
    EXPECT_EQ(CountNonZero(dev), 10);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(dev, x, y) != 0, x < y && y < 5) << x << ", " << y;
}

TEST(Rasteriser, AxisAlignedQuadCoversItsPixelCentresOnce)
{
    IDirect3DDevice8 dev(8, 8);
    CountingState(dev);
    Draw(dev, Quad(1.5f, 2.0f, 5.5f, 5.0f, ONCE), D3DPT_TRIANGLESTRIP);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(dev, x, y), (x >= 2 && x <= 5 && y >= 2 && y <= 4) ? ONCE : 0u) << x << ", " << y;
}

// The sprite case: a quad one pixel smaller than its image, centred on the
// reference screen, covers exactly (w − 1) × (h − 1) pixels.
TEST(Rasteriser, CentredQuadOnTheReferenceScreenCoversWMinusOneByHMinusOne)
{
    IDirect3DDevice8 dev(800, 600);
    CountingState(dev);
    // Centred units as the engine's 2D mode gives them: projection 2/W, 2/H.
    D3DMATRIX projection{};
    projection._11 = 2.0f / 800.0f;
    projection._22 = 2.0f / 600.0f;
    projection._33 = 1.0f;
    projection._44 = 1.0f;
    dev.SetTransform(D3DTS_PROJECTION, &projection);
    for (const auto& [w, h] : {std::pair{64, 64}, {33, 17}, {800, 600}}) {
        dev.Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        const float hw = 0.5f * static_cast<float>(w - 1), hh = 0.5f * static_cast<float>(h - 1);
        Draw(dev, Quad(-hw, hh, hw, -hh, ONCE), D3DPT_TRIANGLESTRIP);
        int covered = 0, twice = 0;
        for (UINT i = 0; i < 800 * 600; ++i) {
            covered += dev.BackBufferPixels()[i] != 0;
            twice += dev.BackBufferPixels()[i] != 0 && dev.BackBufferPixels()[i] != ONCE;
        }
        EXPECT_EQ(covered, (w - 1) * (h - 1)) << w << " x " << h;
        EXPECT_EQ(twice, 0) << w << " x " << h;
    }
}

// A rotated quad, split along its diagonal, covers each pixel whose centre
// is clearly inside exactly once and none clearly outside.
TEST(Rasteriser, RotatedQuadCoversTheCentresInsideItOnce)
{
    IDirect3DDevice8 dev(32, 32);
    CountingState(dev);
    const float cx = 15.3f, cy = 16.1f, half = 9.0f, angle = 0.5f;
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        const float a = angle + static_cast<float>(i) * 1.5707964f;
        px[i] = cx + half * std::cos(a) - half * std::sin(a);
        py[i] = cy + half * std::sin(a) + half * std::cos(a);
    }
    Draw(dev,
         {{px[0], py[0], 0, ONCE, 0, 0}, {px[1], py[1], 0, ONCE, 0, 0}, {px[3], py[3], 0, ONCE, 0, 0},
          {px[2], py[2], 0, ONCE, 0, 0}},
         D3DPT_TRIANGLESTRIP);
    int inside = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Signed distance to each side of the square, positive inside.
            float nearest = 1e9f;
            for (int i = 0; i < 4; ++i) {
                const float ex = px[(i + 1) % 4] - px[i], ey = py[(i + 1) % 4] - py[i];
                const float len = std::sqrt(ex * ex + ey * ey);
                nearest = std::min(nearest, (ex * (static_cast<float>(y) - py[i]) - ey * (static_cast<float>(x) - px[i])) / len);
            }
            const DWORD pixel = At(dev, x, y);
            EXPECT_TRUE(pixel == 0 || pixel == ONCE) << "overlap at " << x << ", " << y;
            if (nearest > 0.01f) {
                EXPECT_EQ(pixel, ONCE) << x << ", " << y;
            }
            if (nearest < -0.01f) {
                EXPECT_EQ(pixel, 0u) << x << ", " << y;
            }
            inside += nearest > 0.0f;
        }
    EXPECT_NEAR(inside, 18 * 18, 20);
}

// Triangles fanned around an off-centre point tile the whole screen: every
// pixel is drawn exactly once, whatever the angles of the shared edges.
TEST(Rasteriser, TrianglesSharingEdgesNeitherOverlapNorLeaveGaps)
{
    IDirect3DDevice8 dev(16, 16);
    CountingState(dev);
    const float c[2] = {6.37f, 9.81f};
    const float ring[][2] = {{0, 0}, {5.5f, 0}, {16, 0}, {16, 7.25f}, {16, 16}, {9.1f, 16}, {0, 16}, {0, 3.3f}};
    std::vector<TexturedVertex> list;
    for (int i = 0; i < 8; ++i) {
        list.push_back({c[0], c[1], 0, ONCE, 0, 0});
        list.push_back({ring[i][0], ring[i][1], 0, ONCE, 0, 0});
        list.push_back({ring[(i + 1) % 8][0], ring[(i + 1) % 8][1], 0, ONCE, 0, 0});
    }
    Draw(dev, list, D3DPT_TRIANGLELIST);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(At(dev, x, y), ONCE) << x << ", " << y;
}

// Long, thin and slanted triangles over many rows cover exactly the pixel
// centres their edge functions say (exact on vertices in 1/256 pixel, with
// the top-left rule), however far the span ends are stepped from the top.
TEST(Rasteriser, LongSlantedTrianglesCoverExactlyTheirEdgeFunctions)
{
    const float triangles[][6] = {
        {0.5f, 0.25f, 63.75f, 1.0f, 2.0f, 63.5f},           // one edge nearly horizontal
        {31.00390625f, 0.0f, 33.5f, 64.0f, 30.25f, 64.0f},   // a sliver down the screen
        {0.0f, 0.0f, 32.0f, 64.0f, 63.0f, 0.0f},             // edges through every other row's centres
        {10.1171875f, 3.0f, 10.12109375f, 60.0f, 55.0f, 31.5f}, // a near-vertical edge
        {-40.0f, 5.5f, 100.0f, 7.0f, 20.0f, 58.99609375f},   // beyond the target on both sides
    };
    for (const auto& t : triangles) {
        IDirect3DDevice8 dev(64, 64);
        CountingState(dev);
        Draw(dev, {{t[0], t[1], 0, ONCE, 0, 0}, {t[2], t[3], 0, ONCE, 0, 0}, {t[4], t[5], 0, ONCE, 0, 0}},
             D3DPT_TRIANGLELIST);
        std::int64_t x[3], y[3];
        for (int i = 0; i < 3; ++i) {
            x[i] = static_cast<std::int64_t>(t[2 * i] * 256.0f);
            y[i] = static_cast<std::int64_t>(t[2 * i + 1] * 256.0f);
        }
        const std::int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (area < 0) {
            std::swap(x[1], x[2]);
            std::swap(y[1], y[2]);
        }
        for (int py = 0; py < 64; ++py)
            for (int px = 0; px < 64; ++px) {
                bool inside = true;
                for (int i = 0; i < 3; ++i) {
                    const int j = (i + 1) % 3;
                    const std::int64_t a = y[i] - y[j], b = x[j] - x[i];
                    const std::int64_t e = a * (px * 256 - x[i]) + b * (py * 256 - y[i]);
                    inside = inside && e >= ((a > 0 || (a == 0 && b > 0)) ? 0 : 1);
                }
                EXPECT_EQ(At(dev, px, py), inside ? ONCE : 0u) << t[0] << ": " << px << ", " << py;
            }
    }
}

// A strip's two triangles draw the same pixels as the same triangles drawn
// as a list, one after the other: over a patterned target, blended,
// textured and filtered, whether the pair is a rectangle (either way
// round), a parallelogram, folded over its shared edge, gouraud-shaded or
// partly off the target.
TEST(Rasteriser, StripPairsDrawAsTheirTrianglesDrawnApart)
{
    struct Case {
        const char* name;
        float x[4], y[4]; // strip order
        DWORD colour[4];
        float u[4], v[4];
    };
    constexpr DWORD k = 0xC0E0A080;
    const Case cases[] = {
        {"rectangle", {1.25f, 9.5f, 1.25f, 9.5f}, {0.75f, 0.75f, 6.0f, 6.0f}, {k, k, k, k}, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {"magnified", {0.5f, 10.5f, 0.5f, 10.5f}, {0.5f, 0.5f, 6.5f, 6.5f}, {k, k, k, k}, {0.1f, 0.4f, 0.1f, 0.4f},
         {0.2f, 0.2f, 0.7f, 0.7f}},
        {"mirrored", {9.5f, 1.25f, 9.5f, 1.25f}, {0.75f, 0.75f, 6.0f, 6.0f}, {k, k, k, k}, {1, 0, 1, 0}, {0, 0, 1, 1}},
        {"parallelogram", {2.0f, 9.0f, 0.0f, 7.0f}, {0.0f, 1.0f, 7.0f, 8.0f}, {k, k, k, k}, {0, 2, 0, 2}, {0, 0, 1, 1}},
        {"folded", {1.0f, 9.0f, 8.0f, 2.0f}, {1.0f, 1.0f, 7.0f, 2.0f}, {k, k, k, k}, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {"gouraud", {1.0f, 9.0f, 1.0f, 9.0f}, {1.0f, 1.0f, 7.0f, 7.0f}, {0xFF0000FF, 0x8000FF00, 0x40FF0000, k},
         {0, 1, 0, 1}, {0, 0, 1, 1}},
        {"off the target", {-3.5f, 8.25f, -3.5f, 8.25f}, {-2.0f, -2.0f, 12.5f, 12.5f}, {k, k, k, k}, {0, 3, 0, 3},
         {0, 0, 2, 2}},
    };
    std::vector<DWORD> texels(16);
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0x11000000u * static_cast<DWORD>(i) + 0x00304050u * static_cast<DWORD>(i % 5) + 0x000F0000u;
    for (const Case& c : cases) {
        std::vector<DWORD> images[2];
        for (int asList = 0; asList < 2; ++asList) {
            IDirect3DDevice8 dev(11, 9);
            UsePixelCoordinates(dev);
            IDirect3DTexture8* texture = MakeTexture(dev, 4, 4, texels);
            dev.SetTexture(0, texture);
            texture->Release();
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 11; ++x) {
                    const D3DRECT r{x, y, x + 1, y + 1};
                    dev.Clear(1, &r, D3DCLEAR_TARGET, 0x9F000000u + 0x00130A07u * static_cast<DWORD>(x + 11 * y), 1.0f, 0);
                }
            dev.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            dev.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            dev.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            dev.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            dev.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            dev.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            dev.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            dev.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
            dev.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
            std::vector<TexturedVertex> strip;
            for (int i = 0; i < 4; ++i)
                strip.push_back({c.x[i], c.y[i], 0, c.colour[i], c.u[i], c.v[i]});
            if (asList)
                Draw(dev, {strip[0], strip[1], strip[2], strip[2], strip[1], strip[3]}, D3DPT_TRIANGLELIST);
            else
                Draw(dev, strip, D3DPT_TRIANGLESTRIP);
            images[asList].assign(dev.BackBufferPixels(), dev.BackBufferPixels() + 11 * 9);
        }
        EXPECT_EQ(images[0], images[1]) << c.name;
    }
}

// Counter-clockwise culling drops triangles that turn counter-clockwise on
// the screen (y down); clockwise culling the others; strips keep one winding.
TEST(Rasteriser, CullModesFollowScreenWinding)
{
    const std::vector<TexturedVertex> clockwise = {{0, 0, 0, ONCE, 0, 0}, {4, 0, 0, ONCE, 0, 0}, {0, 4, 0, ONCE, 0, 0}};
    const std::vector<TexturedVertex> counter = {{0, 0, 0, ONCE, 0, 0}, {0, 4, 0, ONCE, 0, 0}, {4, 0, 0, ONCE, 0, 0}};
    const struct {
        DWORD cull;
        bool drawsClockwise, drawsCounter;
    } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
    for (const auto& c : cases) {
        IDirect3DDevice8 dev(8, 8);
        FlatState(dev);
        dev.SetRenderState(D3DRS_CULLMODE, c.cull);
        Draw(dev, clockwise, D3DPT_TRIANGLELIST);
        EXPECT_EQ(CountNonZero(dev) > 0, c.drawsClockwise) << "cull " << c.cull;
        dev.Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        Draw(dev, counter, D3DPT_TRIANGLELIST);
        EXPECT_EQ(CountNonZero(dev) > 0, c.drawsCounter) << "cull " << c.cull;
    }
    // A sprite's strip order (top-left, top-right, bottom-left, bottom-right)
    // is clockwise in both of its triangles.
    IDirect3DDevice8 dev(8, 8);
    FlatState(dev);
    dev.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    Draw(dev, Quad(0, 0, 4, 4, ONCE), D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(CountNonZero(dev), 16);
}

// Texture × diffuse with the three blend modes the engine uses, over a known
// target. Products are (a·b + 127) / 255; blends saturate.
TEST(Rasteriser, BlendModesWithModulatedTexture)
{
    const DWORD texel = 0x80FF8040;   // a 128, r 255, g 128, b 64
    const DWORD diffuse = 0xC0808080; // a 192, r g b 128
    const DWORD target = 0xFF204060;
    // Modulated source: a (128·192 + 127) / 255 = 96, r 128, g 64, b 32.
    const DWORD source = 0x60804020;
    const struct {
        const char* name;
        BOOL enable;
        DWORD src, dest;
        DWORD expected;
    } cases[] = {
        {"opaque", FALSE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, source},
        // (s·96 + d·159 + 127) / 255 per channel.
        {"alpha", TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xC3444048},
        {"additive", TRUE, D3DBLEND_ONE, D3DBLEND_ONE, 0xFFA08080},
        {"one zero", TRUE, D3DBLEND_ONE, D3DBLEND_ZERO, source},
        {"zero one", TRUE, D3DBLEND_ZERO, D3DBLEND_ONE, target},
    };
    for (const auto& c : cases) {
        IDirect3DDevice8 dev(4, 4);
        UsePixelCoordinates(dev);
        IDirect3DTexture8* texture = MakeTexture(dev, 1, 1, {texel});
        dev.SetTexture(0, texture);
        texture->Release();
        dev.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        dev.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        dev.SetRenderState(D3DRS_ALPHABLENDENABLE, c.enable);
        dev.SetRenderState(D3DRS_SRCBLEND, c.src);
        dev.SetRenderState(D3DRS_DESTBLEND, c.dest);
        dev.Clear(0, nullptr, D3DCLEAR_TARGET, target, 1.0f, 0);
        Draw(dev, Quad(0, 0, 2, 2, diffuse), D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(At(dev, 1, 1), c.expected) << c.name;
        EXPECT_EQ(At(dev, 2, 2), target) << c.name;
    }
}

// The blend factors outside the engine's three modes go through the general
// path: per channel min(255, (s·fs + d·fd + 127) / 255). These channels make
// the rounding constant matter: truncating (+0), +128 or +254 each give a
// different pixel in at least one case.
TEST(Rasteriser, TheGeneralBlendRoundsToNearest)
{
    const DWORD source = 0xF2C6DACA; // alpha 242: SRCALPHA 242, INVSRCALPHA 13
    const DWORD target = 0xE344BB31;
    const struct {
        DWORD src, dest;
        DWORD expected;
    } cases[] = {
        {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, 0xE44BBD39},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xFFFFFFF1},
        {D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA, 0x0C030A02},
        {D3DBLEND_ONE, D3DBLEND_SRCALPHA, 0xFFFFFFF9},
    };
    for (const auto& c : cases) {
        IDirect3DDevice8 dev(4, 4);
        UsePixelCoordinates(dev);
        IDirect3DTexture8* texture = MakeTexture(dev, 1, 1, {source});
        dev.SetTexture(0, texture);
        texture->Release();
        dev.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        dev.SetRenderState(D3DRS_SRCBLEND, c.src);
        dev.SetRenderState(D3DRS_DESTBLEND, c.dest);
        dev.Clear(0, nullptr, D3DCLEAR_TARGET, target, 1.0f, 0);
        Draw(dev, Quad(0, 0, 2, 2, 0xFFFFFFFFu), D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(At(dev, 1, 1), c.expected) << "blend " << c.src << " " << c.dest;
    }
}

// Spans of one to six pixels blend in groups of four: the pixels past a
// span's end, on its row, on the next row and at the end of the back buffer,
// keep what they held, and the span's own pixels blend as single ones do.
TEST(Rasteriser, ShortSpansBlendOnlyTheirOwnPixels)
{
    const struct {
        DWORD src, dest;
    } modes[] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, {D3DBLEND_ONE, D3DBLEND_ONE}};
    constexpr int WIDTH = 7, HEIGHT = 3;
    const DWORD colour = 0x90604020;
    for (const auto& mode : modes)
        for (int span = 1; span <= 6; ++span) {
            IDirect3DDevice8 dev(WIDTH, HEIGHT);
            FlatState(dev);
            dev.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            dev.SetRenderState(D3DRS_SRCBLEND, mode.src);
            dev.SetRenderState(D3DRS_DESTBLEND, mode.dest);
            DWORD background[HEIGHT][WIDTH];
            for (int y = 0; y < HEIGHT; ++y)
                for (int x = 0; x < WIDTH; ++x) {
                    background[y][x] = 0x01000000u * static_cast<DWORD>(40 * x + 90 * y) + 0x00112233u * static_cast<DWORD>(x + 1);
                    const D3DRECT r{x, y, x + 1, y + 1};
                    dev.Clear(1, &r, D3DCLEAR_TARGET, background[y][x], 1.0f, 0);
                }
            // Ending at the right edge on rows 0 and 2, the last row of the buffer.
            const float x0 = static_cast<float>(WIDTH - span);
            Draw(dev, Quad(x0, 0, static_cast<float>(WIDTH), 1, colour), D3DPT_TRIANGLESTRIP);
            Draw(dev, Quad(x0, 2, static_cast<float>(WIDTH), 3, colour), D3DPT_TRIANGLESTRIP);
            // Ending inside row 1.
            Draw(dev, Quad(0, 1, static_cast<float>(span), 2, colour), D3DPT_TRIANGLESTRIP);
            for (int y = 0; y < HEIGHT; ++y)
                for (int x = 0; x < WIDTH; ++x) {
                    const bool covered = y == 1 ? x < span : x >= WIDTH - span;
                    const DWORD d = background[y][x];
                    const DWORD blended = mode.dest == D3DBLEND_ONE ? OnePixel(pixel::Add4, colour, d)
                                                                  : OnePixel(pixel::BlendAlpha4, colour, d);
                    EXPECT_EQ(At(dev, x, y), covered ? blended : d) << span << " at " << x << ", " << y;
                }
        }
}

// Pixel centres map onto texel centres when a W-texel texture spans W pixels,
// so bilinear filtering returns the texels themselves; half a texel further
// on it averages neighbours, wrapping or clamping at the border.
TEST(Rasteriser, BilinearSamplingAtTexelCentresWithWrapAndClamp)
{
    const std::vector<DWORD> texels = {0xFF000000, 0xFF400000, 0xFF800000, 0xFFC00000,
                                       0xFF000010, 0xFF400010, 0xFF800010, 0xFFC00010};
    for (const DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
        IDirect3DDevice8 dev(4, 2);
        UsePixelCoordinates(dev);
        IDirect3DTexture8* texture = MakeTexture(dev, 4, 2, texels);
        dev.SetTexture(0, texture);
        texture->Release();
        dev.SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
        dev.SetTextureStageState(0, D3DTSS_MINFILTER, filter);
        Draw(dev, Quad(-0.5f, -0.5f, 3.5f, 1.5f), D3DPT_TRIANGLESTRIP);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(At(dev, x, y), texels[y * 4 + x]) << "filter " << filter << " at " << x << ", " << y;
    }

    const struct {
        DWORD address;
        DWORD lastColumn; // halfway between texel 3 and the one after it
    } cases[] = {{D3DTADDRESS_WRAP, 0xFF600008}, {D3DTADDRESS_CLAMP, 0xFFC00008}};
    for (const auto& c : cases) {
        IDirect3DDevice8 dev(4, 1);
        UsePixelCoordinates(dev);
        IDirect3DTexture8* texture = MakeTexture(dev, 4, 2, texels);
        dev.SetTexture(0, texture);
        texture->Release();
        dev.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        dev.SetTextureStageState(0, D3DTSS_ADDRESSU, c.address);
        dev.SetTextureStageState(0, D3DTSS_ADDRESSV, c.address);
        // Half a texel right and down: every pixel samples four texels equally.
        Draw(dev, Quad(-0.5f, -0.5f, 3.5f, 0.5f, 0xFFFFFFFF, 0.125f, 0.25f, 1.125f, 0.75f), D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(At(dev, 0, 0), 0xFF200008u) << c.address;
        EXPECT_EQ(At(dev, 1, 0), 0xFF600008u) << c.address;
        EXPECT_EQ(At(dev, 2, 0), 0xFFA00008u) << c.address;
        EXPECT_EQ(At(dev, 3, 0), c.lastColumn) << c.address;
    }
}

TEST(Rasteriser, PointSamplingWrapsAndClampsTextureCoordinates)
{
    const std::vector<DWORD> texels = {0xFF0000FF, 0xFF00FF00};
    const struct {
        DWORD address;
        DWORD expected[4];
    } cases[] = {{D3DTADDRESS_WRAP, {0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFF00FF00}},
                 {D3DTADDRESS_CLAMP, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF00FF00}}};
    for (const auto& c : cases) {
        IDirect3DDevice8 dev(4, 1);
        UsePixelCoordinates(dev);
        IDirect3DTexture8* texture = MakeTexture(dev, 2, 1, texels);
        dev.SetTexture(0, texture);
        texture->Release();
        dev.SetTextureStageState(0, D3DTSS_ADDRESSU, c.address);
        // u from −1 to 1 over four pixels: centres at −1.5, −0.5, 0.5, 1.5 texels.
        Draw(dev, Quad(-0.5f, -0.5f, 3.5f, 0.5f, 0xFFFFFFFF, -1.0f, 0.0f, 1.0f, 1.0f), D3DPT_TRIANGLESTRIP);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(dev, x, 0), c.expected[x]) << c.address << " at " << x;
    }
}

// Stage-0 operations and arguments; CURRENT at stage 0 is the diffuse colour,
// a missing texture reads opaque white and an X8R8G8B8 texture has alpha 1.
TEST(Rasteriser, StageZeroOperationsAndArguments)
{
    const DWORD texel = 0x40FF0080, diffuse = 0x80808080;
    const DWORD mod = 0x20800040; // texel × diffuse
    const struct {
        const char* name;
        DWORD colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2;
        bool bind;
        D3DFORMAT format;
        DWORD expected;
    } cases[] = {
        {"defaults", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT,
         true, D3DFMT_A8R8G8B8, 0x40800040},
        {"modulate both", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
         D3DTA_DIFFUSE, true, D3DFMT_A8R8G8B8, mod},
        {"select texture colour, diffuse alpha", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2,
         D3DTA_TEXTURE, D3DTA_DIFFUSE, true, D3DFMT_A8R8G8B8, 0x80FF0080},
        {"select diffuse colour, texture alpha", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1,
         D3DTA_TEXTURE, D3DTA_DIFFUSE, true, D3DFMT_A8R8G8B8, 0x40808080},
        {"colour disabled", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
         D3DTA_CURRENT, true, D3DFMT_A8R8G8B8, diffuse},
        {"alpha disabled", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE,
         D3DTA_CURRENT, true, D3DFMT_A8R8G8B8, 0x80FF0080},
        {"no texture is white", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
         D3DTA_DIFFUSE, false, D3DFMT_A8R8G8B8, diffuse},
        {"X8 texture has alpha 1", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
         D3DTA_DIFFUSE, true, D3DFMT_X8R8G8B8, 0x80800040},
    };
    for (const auto& c : cases) {
        IDirect3DDevice8 dev(2, 2);
        UsePixelCoordinates(dev);
        if (c.bind) {
            IDirect3DTexture8* texture = MakeTexture(dev, 1, 1, {texel}, c.format);
            dev.SetTexture(0, texture);
            texture->Release();
        }
        dev.SetTextureStageState(0, D3DTSS_COLOROP, c.colourOp);
        dev.SetTextureStageState(0, D3DTSS_COLORARG1, c.colourArg1);
        dev.SetTextureStageState(0, D3DTSS_COLORARG2, c.colourArg2);
        dev.SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
        dev.SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
        dev.SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
        Draw(dev, Quad(0, 0, 2, 2, diffuse), D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(At(dev, 0, 0), c.expected) << c.name;
    }
}

// Colours interpolate affinely between vertices, each channel rounded.
TEST(Rasteriser, DiffuseColourInterpolatesAcrossTheTriangle)
{
    IDirect3DDevice8 dev(4, 1);
    FlatState(dev);
    // Grey 0 at x = −1 to 255 at x = 4: 51 more per pixel.
    Draw(dev, {{-1, -1, 0, 0xFF000000, 0, 0}, {4, -1, 0, 0xFFFFFFFF, 0, 0}, {-1, 3, 0, 0xFF000000, 0, 0},
               {4, 3, 0, 0xFFFFFFFF, 0, 0}},
         D3DPT_TRIANGLESTRIP);
    const DWORD expected[4] = {0xFF333333, 0xFF666666, 0xFF999999, 0xFFCCCCCC};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(At(dev, x, 0), expected[x]) << x;
}

// A triangle far larger than the screen is cut to a guard band first and
// still fills the screen exactly.
TEST(Rasteriser, HugeTrianglesAreClippedNotLost)
{
    IDirect3DDevice8 dev(8, 8);
    CountingState(dev);
    Draw(dev, {{-1e7f, -1e7f, 0, ONCE, 0, 0}, {3e7f, -1e7f, 0, ONCE, 0, 0}, {-1e7f, 3e7f, 0, ONCE, 0, 0}},
         D3DPT_TRIANGLELIST);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(dev.BackBufferPixels()[i], ONCE) << i;
}

// Spans whose taps all fall inside the texture skip addressing: they draw
// the same pixels as the same spans moved a whole texture along, whose taps
// wrap. Minified and magnified rows, and spans walking across rows.
TEST(Rasteriser, SpansInsideTheTextureSampleAsWrappedOnes)
{
    const struct {
        const char* name;
        float x[4], y[4]; // strip order
        float u0, u1, v0, v1, skew; // skew: v added along the top and bottom edges
    } cases[] = {
        {"minified", {0, 12, 0, 12}, {0, 0, 6, 6}, 0.046875f, 0.90625f, 0.25f, 0.5f, 0},
        {"magnified", {0, 12, 0, 12}, {0, 0, 6, 6}, 0.125f, 0.3125f, 0.125f, 0.625f, 0},
        {"across rows", {0.5f, 12, 0, 11.5f}, {0, 1.5f, 4.5f, 6}, 0.0625f, 0.84375f, 0.125f, 0.375f, 0.375f},
    };
    std::vector<DWORD> texels(32 * 8);
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<DWORD>(i * 2654435761u);
    for (const auto& c : cases) {
        std::vector<DWORD> images[2];
        for (int moved = 0; moved < 2; ++moved) {
            IDirect3DDevice8 dev(12, 6);
            UsePixelCoordinates(dev);
            IDirect3DTexture8* texture = MakeTexture(dev, 32, 8, texels);
            dev.SetTexture(0, texture);
            texture->Release();
            dev.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            dev.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
            dev.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
            dev.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            const float shift = moved ? 1.0f : 0.0f;
            const float u[4] = {c.u0, c.u1, c.u0, c.u1}, v[4] = {c.v0, c.v0 + c.skew, c.v1, c.v1 + c.skew};
            std::vector<TexturedVertex> strip;
            for (int i = 0; i < 4; ++i)
                strip.push_back({c.x[i], c.y[i], 0, 0xFFFFFFFF, u[i] + shift, v[i] + shift});
            Draw(dev, strip, D3DPT_TRIANGLESTRIP);
            images[moved].assign(dev.BackBufferPixels(), dev.BackBufferPixels() + 12 * 6);
        }
        EXPECT_EQ(images[0], images[1]) << c.name;
        EXPECT_NE(std::count(images[0].begin(), images[0].end(), 0u), 12 * 6) << c.name;
    }
}

// Bilinear filtering follows its documented integer arithmetic exactly:
// taps at floor(s), s = u·W − 0.5, weights of 1/256 rounded, the rows blended
// first and the columns then, each step rounded. Checked for a span along one
// texture row and for one that crosses rows, with wrapping at both ends.
TEST(Rasteriser, BilinearFollowsItsIntegerArithmeticOnEveryPath)
{
    const std::vector<DWORD> texels = {0xFF10E020, 0x80FF0000, 0x20406080, 0xC0FFFFFF,
                                       0x00000000, 0xFF123456, 0x7F7F7F7F, 0xFF00FF00};
    auto channel = [&](int x, int y, int shift) {
        return static_cast<int>((texels[((y % 2 + 2) % 2) * 4 + (x % 4 + 4) % 4] >> shift) & 0xFF);
    };
    auto lerp = [](int a, int b, int f) { return (a * (256 - f) + b * f + 128) >> 8; };
    auto reference = [&](double s, double t) { // tap coordinates in texels, multiples of 1/256
        const int x0 = static_cast<int>(std::floor(s)), y0 = static_cast<int>(std::floor(t));
        const int fx = static_cast<int>((s - x0) * 256), fy = static_cast<int>((t - y0) * 256);
        DWORD out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int left = lerp(channel(x0, y0, shift), channel(x0, y0 + 1, shift), fy);
            const int right = lerp(channel(x0 + 1, y0, shift), channel(x0 + 1, y0 + 1, shift), fy);
            out |= static_cast<DWORD>(lerp(left, right, fx)) << shift;
        }
        return out;
    };
    // u at the right end (magnifying or minifying) and v at the left and right
    // ends (equal keeps every pixel on one pair of rows, different walks
    // across them).
    const struct {
        float uRight, vLeft, vRight;
    } cases[] = {{1, 0.4375f, 0.4375f}, {8, 0.4375f, 0.4375f}, {1, 0.25f, 0.75f}};
    for (const auto& [uRight, vLeft, vRight] : cases) {
        IDirect3DDevice8 dev(16, 1);
        UsePixelCoordinates(dev);
        IDirect3DTexture8* texture = MakeTexture(dev, 4, 2, texels);
        dev.SetTexture(0, texture);
        texture->Release();
        dev.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        dev.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        dev.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        Draw(dev,
             {{-0.5f, -0.5f, 0, 0xFFFFFFFF, 0, vLeft}, {15.5f, -0.5f, 0, 0xFFFFFFFF, uRight, vRight},
              {-0.5f, 0.5f, 0, 0xFFFFFFFF, 0, vLeft}, {15.5f, 0.5f, 0, 0xFFFFFFFF, uRight, vRight}},
             D3DPT_TRIANGLESTRIP);
        for (int x = 0; x < 16; ++x) {
            const double along = (x + 0.5) / 16.0;
            const double v = vLeft + (vRight - vLeft) * along;
            EXPECT_EQ(At(dev, x, 0), reference(along * uRight * 4 - 0.5, v * 2 - 0.5))
                << "u " << uRight << ", v " << vLeft << " at " << x;
        }
    }
}

// The colour arithmetic is exact for every pair of channels: a product is
// (a·b + 127) / 255, an alpha blend (s·a + d·(255 − a) + 127) / 255, and an
// additive blend saturates.
TEST(Rasteriser, ColourArithmeticIsExactForEveryChannelPair)
{
    int wrong = 0;
    for (std::uint32_t a = 0; a < 256; ++a)
        for (std::uint32_t b = 0; b < 256; ++b) {
            const std::uint32_t product = (a * b + 127) / 255;
            wrong += pixel::Mul255(a, b) != product;
            wrong += pixel::Modulate(a * 0x01010101u, b * 0x01010101u) != product * 0x01010101u;
            wrong += OnePixel(pixel::Modulate4, a * 0x01010101u, b * 0x01010101u) != product * 0x01010101u;
            // Source: alpha a, colour b; target colour 255 − b.
            const std::uint32_t s = (a << 24) | (b * 0x010101u), d = 0xFF000000u | ((255 - b) * 0x010101u);
            const std::uint32_t colour = (b * a + (255 - b) * (255 - a) + 127) / 255;
            const std::uint32_t alpha = (a * a + 255 * (255 - a) + 127) / 255;
            wrong += OnePixel(pixel::BlendAlpha4, s, d) != ((alpha << 24) | (colour * 0x010101u));
            wrong += OnePixel(pixel::Add4, a * 0x01010101u, b * 0x01010101u) != std::min(a + b, 255u) * 0x01010101u;
        }
    EXPECT_EQ(wrong, 0);
}
