// The badge of a paused run: drawn only while paused, at the top above the
// hall, and nowhere else does the frame change.
#include "engine/services/TextPrinter.h"
#include "tests/StandaloneWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The badge lies within this strip of the 800 × 600 frame, clear of the
// first goal of play (around pixel (760, 30)).
constexpr UINT STRIP_LEFT = 300, STRIP_RIGHT = 500;
constexpr UINT STRIP_BOTTOM = 30; // the hall's first row begins below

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

// Changed pixels of the strip, and how many of them are bright (letters).
struct StripChange {
    int changed = 0, bright = 0, outside = 0;
};

StripChange Compare(const std::vector<std::uint32_t>& running, const std::vector<std::uint32_t>& paused, UINT width)
{
    StripChange change;
    for (std::size_t i = 0; i < paused.size(); ++i) {
        if (paused[i] == running[i])
            continue;
        const UINT x = static_cast<UINT>(i % width), y = static_cast<UINT>(i / width);
        if (x < STRIP_LEFT || x >= STRIP_RIGHT || y >= STRIP_BOTTOM) {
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

TEST(PausedBadge, OnlyAPausedFrameShowsItAboveTheHallAndNothingElseChanges)
{
    StandaloneWorld engine;
    const UINT width = engine.device->BackBufferWidth();
    const std::vector<std::uint32_t> running = Frame(engine, false, false);
    EXPECT_EQ(Frame(engine, false, false), running) << "the same frame twice";
    const StripChange change = Compare(running, Frame(engine, true, false), width);
    EXPECT_EQ(textColor, 0xFF404040u) << "the text colour is left as the head-up display leaves it";
    EXPECT_EQ(change.outside, 0) << "pixels outside the strip changed";
    EXPECT_GT(change.changed, 1000) << "a panel behind the text";
    EXPECT_GT(change.bright, 30) << "white letters";
}

TEST(PausedBadge, ItShowsWithTheOverlayToo)
{
    StandaloneWorld engine;
    const std::vector<std::uint32_t> running = Frame(engine, false, true);
    const StripChange change = Compare(running, Frame(engine, true, true), engine.device->BackBufferWidth());
    EXPECT_GT(change.changed, 1000);
    EXPECT_GT(change.bright, 30);
}

} // namespace
