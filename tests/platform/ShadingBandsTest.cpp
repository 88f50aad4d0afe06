// Draws shaded later and in bands: the pixels are those of shading each draw
// at once, whatever the number of bands, and a texture changed or let go
// after a draw still gives that draw the texels it had.
#include "platform/d3d8.h"
#include "tests/support/DeviceDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace {

// The texture's colour as the diffuse-free texture stage draws it.
void TextureState(IDirect3DDevice8& dev) { SelectState(dev, D3DTA_TEXTURE); }

void Fill(IDirect3DTexture8* texture, DWORD texel)
{
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    *static_cast<DWORD*>(locked.pBits) = texel;
    texture->UnlockRect(0);
}

std::vector<std::uint32_t> Pixels(const IDirect3DDevice8& dev)
{
    const std::uint32_t* p = dev.BackBufferPixels();
    return {p, p + dev.BackBufferWidth() * dev.BackBufferHeight()};
}

// Flat colours blended by the given factors into the target cleared to
// `clear`, in a scene begun.
void BeginBlendedScene(IDirect3DDevice8& dev, DWORD srcBlend, DWORD destBlend, DWORD clear)
{
    FlatState(dev);
    dev.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev.SetRenderState(D3DRS_SRCBLEND, srcBlend);
    dev.SetRenderState(D3DRS_DESTBLEND, destBlend);
    dev.Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0);
    dev.BeginScene();
}

// Overlapping additive quads of all sizes, ending on every column, the last
// one included, so that spans end on band edges and reach past rows' ends.
void DrawOverlaps(IDirect3DDevice8& dev)
{
    BeginBlendedScene(dev, D3DBLEND_ONE, D3DBLEND_ONE, 0xFF102030);
    const float w = static_cast<float>(dev.BackBufferWidth()), h = static_cast<float>(dev.BackBufferHeight());
    for (int i = 0; i < 40; ++i) {
        const float x0 = static_cast<float>(i % 7) * 1.5f, y0 = static_cast<float>(i % 5) * 2.25f;
        const float x1 = w - static_cast<float>(i % 4), y1 = h - static_cast<float>(i % 3) * 3.5f;
        DrawInScene(dev, Quad(x0, y0, x1, y1, 0x01030507u * static_cast<DWORD>(i + 1)));
        // A thin rotated sliver across the rows.
        DrawInScene(dev, {{x0, y1, 0, 0x20202020, 0, 0},
                          {x0 + 2.0f, y1, 0, 0x20202020, 0, 0},
                          {x1 - 3.0f, y0, 0, 0x20202020, 0, 0},
                          {x1, y0 + 0.5f, 0, 0x20202020, 0, 0}});
    }
    dev.EndScene();
}

} // namespace

TEST(ShadingBands, AnyNumberOfBandsGivesThePixelsOfOne)
{
    constexpr UINT WIDTH = 29, HEIGHT = 23;
    IDirect3DDevice8 one(WIDTH, HEIGHT);
    one.UseShadingBands(1);
    DrawOverlaps(one);
    const std::vector<std::uint32_t> expected = Pixels(one);
    for (int bands : {2, 3, 7, static_cast<int>(HEIGHT), 100}) {
        IDirect3DDevice8 dev(WIDTH, HEIGHT);
        dev.UseShadingBands(bands);
        DrawOverlaps(dev);
        EXPECT_EQ(Pixels(dev), expected) << bands << " bands";
    }
}

// A texture locked and rewritten between two draws that sample it: the
// first keeps the texels it was drawn with. The back buffer read in the
// scene shows what was drawn so far.
TEST(ShadingBands, ATextureRewrittenAfterADrawLeavesThatDrawAsItWas)
{
    IDirect3DDevice8 dev(8, 8);
    dev.UseShadingBands(4);
    TextureState(dev);
    IDirect3DTexture8* texture = MakeTexture(dev, 1, 1, {0xFFFF0000});
    dev.SetTexture(0, texture);
    dev.BeginScene();
    DrawInScene(dev, Quad(0, 0, 8, 4));
    Fill(texture, 0xFF0000FF);
    DrawInScene(dev, Quad(0, 4, 8, 8));
    EXPECT_EQ(At(dev, 3, 6), 0xFF0000FFu);
    DrawInScene(dev, Quad(0, 6, 8, 8, 0xFFFFFFFF)); // after the read, drawn over the same rows
    Fill(texture, 0xFF00FF00);
    dev.EndScene();
    dev.SetTexture(0, nullptr);
    texture->Release();
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(At(dev, 5, y), y < 4 ? 0xFFFF0000u : 0xFF0000FFu) << "row " << y;
}

// The owner lets go of a texture and unbinds it before the scene ends: the
// draw still shades from it.
TEST(ShadingBands, ATextureReleasedBeforeItsDrawIsShadedStillShades)
{
    IDirect3DDevice8 dev(6, 6);
    dev.UseShadingBands(3);
    TextureState(dev);
    IDirect3DTexture8* texture = MakeTexture(dev, 1, 1, {0xFF123456});
    dev.SetTexture(0, texture);
    dev.BeginScene();
    DrawInScene(dev, Quad(0, 0, 6, 6));
    dev.SetTexture(0, nullptr);
    texture->Release();
    dev.EndScene();
    EXPECT_EQ(At(dev, 2, 5), 0xFF123456u);
}

// Clears between draws, whole and in rectangles, in the order they came.
TEST(ShadingBands, ClearsTakeTheirPlaceAmongTheDraws)
{
    IDirect3DDevice8 dev(8, 8);
    dev.UseShadingBands(4);
    FlatState(dev);
    dev.BeginScene();
    DrawInScene(dev, Quad(0, 0, 8, 8, 0xFF0000FF));
    dev.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0); // covers the first draw
    DrawInScene(dev, Quad(0, 0, 4, 8, 0xFF00FF00));
    const D3DRECT rect{2, 2, 6, 6};
    dev.Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0); // over the second draw
    dev.EndScene();
    EXPECT_EQ(At(dev, 1, 1), 0xFF00FF00u);
    EXPECT_EQ(At(dev, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(At(dev, 5, 1), 0xFF808080u);
    EXPECT_EQ(At(dev, 7, 7), 0xFF808080u);
}

namespace {

// A frame of four bands of four rows: a textured quad in band 0, a flat one
// in band 2 (or where `flatTop` puts it), bands 1 and 3 only cleared.
struct TwoQuads {
    DWORD clear = 0xFF404040, flat = 0xFF2080C0;
    float flatTop = 8;
    bool extraDraw = false;

    void Draw(IDirect3DDevice8& dev, IDirect3DTexture8* texture) const
    {
        TextureState(dev);
        dev.Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0);
        dev.BeginScene();
        dev.SetTexture(0, texture);
        DrawInScene(dev, Quad(2, 0, 14, 3.5f));
        dev.SetTexture(0, nullptr);
        FlatState(dev);
        DrawInScene(dev, Quad(3, flatTop, 13, flatTop + 3.5f, flat));
        if (extraDraw)
            DrawInScene(dev, Quad(0, 0, 1, 1, 0xFF000000));
        dev.EndScene();
    }
};

constexpr std::uint32_t MARK = 0xFF00FF01;

} // namespace

// After a present the device copies from the presented frame the bands the
// next frame clears and draws alike, and shades the others; the pixels are
// those of shading it all. The presented frame is marked in each band (its
// holder would keep it unchanged) to show which bands were copied.
TEST(ShadingBands, BandsDrawnAsInThePresentedFrameAreCopiedFromIt)
{
    const struct Case {
        const char* change;
        TwoQuads next;
        bool texelsRewritten;
        bool redrawn[4];
    } cases[] = {
        {"nothing", {}, false, {false, false, false, false}},
        {"the flat quad's colour", {.flat = 0xFF2080C1}, false, {false, false, true, false}},
        {"the texels", {}, true, {true, false, false, false}},
        {"the flat quad moved down a band", {.flatTop = 12}, false, {false, false, true, true}},
        {"the clear colour", {.clear = 0xFF404041}, false, {true, true, true, true}},
        {"one draw more", {.extraDraw = true}, false, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        IDirect3DDevice8 dev(16, 16);
        dev.UseShadingBands(4);
        IDirect3DTexture8* texture = MakeTexture(dev, 1, 1, {0xFFC08040});
        TwoQuads{}.Draw(dev, texture);
        // Presented: the device goes on in another allocation of its own.
        std::unique_ptr<std::uint32_t[]> shown(new std::uint32_t[dev.BackBufferSize()]);
        std::fill_n(shown.get(), dev.BackBufferSize(), 0xDEADBEEFu);
        std::uint64_t holds = 0;
        dev.SwapBackBuffer(shown, holds);
        for (int band = 0; band < 4; ++band)
            shown[static_cast<std::size_t>(band * 4 * 16 + 1)] = MARK;
        dev.UseReferenceFrame(shown.get());
        if (c.texelsRewritten)
            Fill(texture, 0xFFC08040); // the same texels, but written
        c.next.Draw(dev, texture);

        IDirect3DDevice8 whole(16, 16);
        IDirect3DTexture8* same = MakeTexture(whole, 1, 1, {0xFFC08040});
        c.next.Draw(whole, same);
        std::vector<std::uint32_t> expected = Pixels(whole);
        for (int band = 0; band < 4; ++band)
            if (!c.redrawn[band])
                expected[static_cast<std::size_t>(band * 4 * 16 + 1)] = MARK;
        EXPECT_EQ(Pixels(dev), expected) << "changed: " << c.change;
        same->Release();
        texture->Release();
    }
}

// Only a frame the device shaded last, and nothing wrote over since, is
// copied from.
TEST(ShadingBands, AReferenceIsUsedOnlyWhileItHoldsWhatWasShadedLast)
{
    const struct {
        const char* between;
        void (*act)(IDirect3DDevice8&, std::uint32_t* shown);
    } cases[] = {
        {"a rectangle cleared in the new back buffer", [](IDirect3DDevice8& dev, std::uint32_t*) {
             const D3DRECT r{0, 0, 1, 1};
             dev.Clear(1, &r, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
         }},
        {"a frame shaded and not presented", [](IDirect3DDevice8& dev, std::uint32_t*) { TwoQuads{}.Draw(dev, nullptr); }},
        {"the reference being the back buffer", [](IDirect3DDevice8& dev, std::uint32_t*) {
             dev.UseReferenceFrame(dev.BackBufferPixels());
         }},
    };
    for (const auto& c : cases) {
        IDirect3DDevice8 dev(16, 16);
        dev.UseShadingBands(4);
        TwoQuads{}.Draw(dev, nullptr);
        std::unique_ptr<std::uint32_t[]> shown(new std::uint32_t[dev.BackBufferSize()]());
        std::uint64_t holds = 0;
        dev.SwapBackBuffer(shown, holds);
        std::fill_n(shown.get(), 16 * 16, MARK);
        dev.UseReferenceFrame(shown.get());
        c.act(dev, shown.get());
        TwoQuads{}.Draw(dev, nullptr);
        IDirect3DDevice8 whole(16, 16);
        TwoQuads{}.Draw(whole, nullptr);
        EXPECT_EQ(Pixels(dev), Pixels(whole)) << c.between;
    }
}

// Presented frames come back as a window's presenter gives them back: the
// one presented two presents before. Bands that no frame drew otherwise
// since the one an allocation holds are left as they are in it (a mark put
// in each band of it shows which); the others are copied or shaded. Each
// frame tells the rows outside which it is the frame presented before it.
TEST(ShadingBands, AnAllocationThatComesBackKeepsTheBandsNoFrameChangedSince)
{
    // Sixteen bands of four rows: b differs from a in band 2, c everywhere.
    // One band of sixteen drawn otherwise keeps the next frame recorded whole.
    const TwoQuads a{}, b{.flat = 0xFF2080C1}, c{.clear = 0xFF404041};
    const struct {
        const TwoQuads* frame;
        const char* marksKept; // per band
        UINT changedFirst, changedEnd;
    } frames[] = {
        {&a, "................", 0, 64}, // the first: no frame before it
        {&a, "................", 0, 0},  // into new allocations while the presenter has none to give back
        {&b, "................", 8, 12},
        {&b, "................", 0, 0},
        {&b, "##.#############", 0, 0},  // into frame 1's allocation: band 2 changed in frame 3
        {&a, "##.#############", 8, 12}, // into frame 2's: band 2 shaded anew
        {&a, "##.#############", 0, 0},  // into frame 3's, 4's, 5's: band 2 changed in frame 6
        {&a, "##.#############", 0, 0},
        {&a, "##.#############", 0, 0},
        {&a, "################", 0, 0},  // into frame 6's
        {&c, "................", 0, 64},
    };
    struct Held {
        std::unique_ptr<std::uint32_t[]> pixels;
        std::uint64_t holds = 0;
    };
    IDirect3DDevice8 dev(16, 64);
    dev.UseShadingBands(16);
    std::deque<Held> presenter; // the frames it shows and has waiting
    Held spare;
    std::uint64_t presentedLast = 0;
    int number = 1;
    for (const auto& f : frames) {
        f.frame->Draw(dev, nullptr);
        IDirect3DDevice8 whole(16, 64);
        f.frame->Draw(whole, nullptr);
        std::vector<std::uint32_t> expected = Pixels(whole);
        for (int band = 0; band < 16; ++band)
            if (f.marksKept[band] == '#')
                expected[static_cast<std::size_t>(band * 4 * 16 + 1)] = MARK;
        EXPECT_EQ(Pixels(dev), expected) << "frame " << number;

        if (!spare.pixels)
            spare.pixels.reset(new std::uint32_t[dev.BackBufferSize()]());
        for (int band = 0; band < 16; ++band) // kept by the device only where unchanged
            spare.pixels[static_cast<std::size_t>(band * 4 * 16 + 1)] = MARK;
        dev.SwapBackBuffer(spare.pixels, spare.holds);
        UINT first = 99, end = 99;
        dev.RowsChanged(presentedLast, spare.holds, first, end);
        EXPECT_EQ(first, f.changedFirst) << "frame " << number;
        EXPECT_EQ(end, f.changedEnd) << "frame " << number;
        presentedLast = spare.holds;
        presenter.push_back(std::move(spare));
        dev.UseReferenceFrame(presenter.back().pixels.get());
        spare = {};
        if (presenter.size() > 2) {
            spare = std::move(presenter.front());
            presenter.pop_front();
        }
        ++number;
    }
}

namespace {

// `quads` overlapping alpha-blended quads, moved by `shift` pixels.
void DrawQuads(IDirect3DDevice8& dev, int quads, int shift)
{
    BeginBlendedScene(dev, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF203040);
    for (int i = 0; i < quads; ++i) {
        const float x = static_cast<float>((i * 7 + shift) % 19), y = static_cast<float>((i * 5) % 37) * 0.75f;
        DrawInScene(dev, Quad(x, y, x + 6.5f, y + 9.25f, 0x80000000u | (0x00030507u * static_cast<DWORD>(i + 1))));
    }
    dev.EndScene();
}

} // namespace

// Frames one after another, presented as a window does or kept as a
// headless run does. The device shades some while they are drawn, making
// room as a frame outgrows the last, and records others whole to copy the
// bands drawn alike; each frame comes out as shading it in one band does.
TEST(ShadingBands, EveryFrameOfASequenceHasThePixelsOfOneBand)
{
    const std::pair<int, int> frames[] = {{2, 0}, {300, 0}, {300, 0}, {300, 0}, {300, 1}, {2, 1}, {2, 1}, {600, 2}};
    for (bool presented : {false, true}) {
        IDirect3DDevice8 dev(24, 40);
        dev.UseShadingBands(5);
        std::unique_ptr<std::uint32_t[]> shown(new std::uint32_t[dev.BackBufferSize()]());
        std::uint64_t holds = 0;
        int index = 0;
        for (const auto& [quads, shift] : frames) {
            DrawQuads(dev, quads, shift);
            IDirect3DDevice8 one(24, 40);
            one.UseShadingBands(1);
            DrawQuads(one, quads, shift);
            EXPECT_EQ(Pixels(dev), Pixels(one)) << "frame " << index << (presented ? ", presented" : "");
            if (presented) {
                dev.SwapBackBuffer(shown, holds);
                dev.UseReferenceFrame(shown.get());
            }
            ++index;
        }
    }
}
