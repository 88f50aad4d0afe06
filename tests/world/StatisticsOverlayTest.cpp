// The statistics overlay drawn by a stand-alone world: one bar per ended
// generation with finishers, and only the latest generations of a long run.
#include "tests/support/StandaloneWorld.h"

#include <gtest/gtest.h>

namespace {

constexpr DWORD BAR_COLOUR = 0x4FA3FF;
constexpr DWORD PLAY_BAR_COLOUR = 0x6FD08C;

struct BarRun {
    int left, width;
};

// The bars, left to right, along the lowest row that holds bar pixels.
std::vector<BarRun> Bars(const IDirect3DDevice8& device, DWORD colour)
{
    const UINT w = device.BackBufferWidth(), h = device.BackBufferHeight();
    auto isBar = [&](UINT x, UINT y) { return (device.BackBufferPixels()[y * w + x] & 0xFFFFFF) == colour; };
    int base = -1;
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x)
            if (isBar(x, y))
                base = static_cast<int>(y);
    std::vector<BarRun> bars;
    bool inBar = false;
    for (UINT x = 0; base >= 0 && x < w; ++x) {
        const bool bar = isBar(x, static_cast<UINT>(base));
        if (bar && !inBar)
            bars.push_back({static_cast<int>(x), 0});
        if (bar)
            bars.back().width += 1;
        inBar = bar;
    }
    return bars;
}

std::vector<int> BarWidths(const IDirect3DDevice8& device, DWORD colour = BAR_COLOUR)
{
    std::vector<int> widths;
    for (const BarRun& bar : Bars(device, colour))
        widths.push_back(bar.width);
    return widths;
}

std::vector<int> BarLefts(const IDirect3DDevice8& device, DWORD colour = BAR_COLOUR)
{
    std::vector<int> lefts;
    for (const BarRun& bar : Bars(device, colour))
        lefts.push_back(bar.left);
    return lefts;
}

// Rows of the bar that starts at column x.
int BarHeight(const IDirect3DDevice8& device, int x, DWORD colour)
{
    const UINT w = device.BackBufferWidth(), h = device.BackBufferHeight();
    int rows = 0;
    for (UINT y = 0; y < h; ++y)
        rows += (device.BackBufferPixels()[y * w + static_cast<UINT>(x)] & 0xFFFFFF) == colour ? 1 : 0;
    return rows;
}

void DrawWith(StandaloneWorld& engine, std::size_t generations, std::uint32_t finishedEvery)
{
    CWorld& world = *engine.world;
    for (std::size_t g = 1; g <= generations; ++g) {
        GenerationStatistics s;
        s.generation = static_cast<std::uint32_t>(g);
        s.finished = g % finishedEvery == 0 ? 16 : 0;
        s.bestFinishTime = s.finished > 0 ? 6000.0f : UNFINISHED_TIME;
        world.statistics.generations.push_back(s);
    }
    world.overlayShown = true;
    engine.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    engine.device->BeginScene();
    world.Draw();
    engine.device->EndScene();
}

TEST(StatisticsOverlay, EveryGenerationWithFinishersHasItsBarAndTheOthersNone)
{
    StandaloneWorld engine;
    DrawWith(engine, 9, 3); // finishers in generations 3, 6 and 9 only
    const std::vector<int> widths = BarWidths(*engine.device);
    ASSERT_EQ(widths.size(), 3u);
    for (int width : widths)
        EXPECT_NEAR(width, widths.front(), 1) << "all bars are as wide";
}

// A generation without finishers leaves its slot empty: the bars stand where
// those of a run with finishers in every generation stand.
TEST(StatisticsOverlay, TheGapsAreTheSlotsOfTheGenerationsWithoutFinishers)
{
    std::vector<int> every, some;
    {
        StandaloneWorld engine;
        DrawWith(engine, 9, 1);
        every = BarLefts(*engine.device);
    }
    {
        StandaloneWorld engine;
        DrawWith(engine, 9, 3);
        some = BarLefts(*engine.device);
    }
    ASSERT_EQ(every.size(), 9u);
    ASSERT_EQ(some.size(), 3u);
    EXPECT_EQ(some, (std::vector<int>{every[2], every[5], every[8]}));
}

TEST(StatisticsOverlay, ALongRunShowsItsLatestFiftyGenerations)
{
    StandaloneWorld engine;
    DrawWith(engine, 120, 1);
    const std::vector<int> widths = BarWidths(*engine.device);
    EXPECT_EQ(widths.size(), 50u);
    for (int width : widths)
        EXPECT_GE(width, 4);
}

TEST(StatisticsOverlay, InPlayASlotAfterTheGenerationsShowsTheArrivalsSinceTheGoal)
{
    StandaloneWorld engine;
    engine.world->playMode = 1;
    engine.world->statistics.play.finished = 8;
    engine.world->statistics.play.bestFinishTime = 900.0f;
    DrawWith(engine, 20, 1);
    const std::vector<int> generations = BarWidths(*engine.device);
    const std::vector<int> play = BarWidths(*engine.device, PLAY_BAR_COLOUR);
    EXPECT_EQ(generations.size(), 20u);
    ASSERT_EQ(play.size(), 1u);
    EXPECT_NEAR(play[0], generations[0], 1);
    // The slot right after the last generation's, half as high: 8 arrivals against 16 finishers.
    const std::vector<int> lefts = BarLefts(*engine.device);
    const std::vector<int> playLeft = BarLefts(*engine.device, PLAY_BAR_COLOUR);
    ASSERT_EQ(lefts.size(), 20u);
    ASSERT_EQ(playLeft.size(), 1u);
    EXPECT_NEAR(playLeft[0] - lefts[19], lefts[19] - lefts[18], 1);
    EXPECT_NEAR(2 * BarHeight(*engine.device, playLeft[0], PLAY_BAR_COLOUR),
                BarHeight(*engine.device, lefts[19], BAR_COLOUR), 2);
}

TEST(StatisticsOverlay, HiddenItDrawsNothing)
{
    StandaloneWorld engine;
    DrawWith(engine, 5, 1);
    engine.world->overlayShown = false;
    engine.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    engine.device->BeginScene();
    engine.world->Draw();
    engine.device->EndScene();
    EXPECT_TRUE(BarWidths(*engine.device).empty());
}

} // namespace
