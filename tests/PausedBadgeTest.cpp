// The badge of a paused run: drawn only while paused, in the top right
// corner above the hall, and nowhere else does the frame change.
#include "engine/services/TextPrinter.h"
#include "tests/StandaloneWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The badge lies within this corner of the 800 × 600 frame.
constexpr UINT CORNER_LEFT = 600;
constexpr UINT CORNER_BOTTOM = 30; // the hall's first row begins below

std::vector<std::uint32_t> Frame(StandaloneWorld& engine, bool paused, bool overlay)
{
    CWorld& world = *engine.world;
    world.paused = paused;
    world.overlayShown = overlay;
    // The drawing state every frame advances starts alike for both frames.
    world.goalBlink = 0;
    world.heldPhase = 0.0f;
    engine.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    engine.device->BeginScene();
    world.Draw();
    engine.device->EndScene();
    const std::uint32_t* pixels = engine.device->BackBufferPixels();
    return std::vector<std::uint32_t>(pixels, pixels + engine.device->BackBufferWidth() * engine.device->BackBufferHeight());
}

// Changed pixels of the corner, and how many of them are bright (letters).
struct CornerChange {
    int changed = 0, bright = 0, outside = 0;
};

CornerChange Compare(const std::vector<std::uint32_t>& running, const std::vector<std::uint32_t>& paused, UINT width)
{
    CornerChange change;
    for (std::size_t i = 0; i < paused.size(); ++i) {
        if (paused[i] == running[i])
            continue;
        const UINT x = static_cast<UINT>(i % width), y = static_cast<UINT>(i / width);
        if (x < CORNER_LEFT || y >= CORNER_BOTTOM) {
            ++change.outside;
            continue;
        }
        ++change.changed;
        const std::uint32_t p = paused[i];
        if (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0)
            ++change.bright;
    }
    return change;
}

TEST(PausedBadge, OnlyAPausedFrameShowsItInTheCornerAndNothingElseChanges)
{
    StandaloneWorld engine;
    const UINT width = engine.device->BackBufferWidth();
    const std::vector<std::uint32_t> running = Frame(engine, false, false);
    EXPECT_EQ(Frame(engine, false, false), running) << "the same frame twice";
    const CornerChange change = Compare(running, Frame(engine, true, false), width);
    EXPECT_EQ(textColor, 0xFF404040u) << "the text colour is left as the head-up display leaves it";
    EXPECT_EQ(change.outside, 0) << "pixels outside the corner changed";
    EXPECT_GT(change.changed, 1000) << "a panel behind the text";
    EXPECT_GT(change.bright, 30) << "white letters";
}

TEST(PausedBadge, ItShowsWithTheOverlayToo)
{
    StandaloneWorld engine;
    const std::vector<std::uint32_t> running = Frame(engine, false, true);
    const CornerChange change = Compare(running, Frame(engine, true, true), engine.device->BackBufferWidth());
    EXPECT_GT(change.changed, 1000);
    EXPECT_GT(change.bright, 30);
}

} // namespace
