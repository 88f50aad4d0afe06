// The statistics overlay drawn by a stand-alone world: one bar per ended
// generation with finishers, and only the latest generations of a long run.
#include "tests/support/PrintedText.h"
#include "tests/support/StandaloneWorld.h"
#include "world/StatisticsOverlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr DWORD BAR_COLOUR = 0x4FA3FF;
constexpr DWORD PLAY_BAR_COLOUR = 0x6FD08C;
constexpr DWORD BEST_TIME_COLOUR = 0xFFB02E;
constexpr DWORD AXIS_COLOUR = 0xB0B0B0;
constexpr D3DCOLOR TEXT_COLOUR = 0xFFFFFFFFu;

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

// The overlay alone, on black.
std::vector<std::uint32_t> OverlayFrame(StandaloneWorld& engine)
{
    return ScreenFrame(engine, [&] { engine.world->overlay->Draw(*engine.world); });
}

struct GenerationFinish {
    std::uint32_t finished;
    float bestTime;
};

void SetGenerations(CWorld& world, const std::vector<GenerationFinish>& generations)
{
    world.statistics.generations.clear();
    for (std::size_t g = 0; g < generations.size(); ++g) {
        GenerationStatistics s;
        s.generation = static_cast<std::uint32_t>(g + 1);
        s.finished = generations[g].finished;
        s.bestFinishTime = generations[g].finished > 0 ? generations[g].bestTime : UNFINISHED_TIME;
        s.medianFinishTime = s.bestFinishTime;
        s.parents = generations[g].finished > 0 ? generations[g].finished : POPULATION_SIZE;
        world.statistics.generations.push_back(s);
    }
}

// The columns of each slot of the chart, read off the bars of a run with
// finishers in all twenty generations: the bar's columns and half the gap to
// each neighbour.
struct Slot {
    int left, right, centre; // [left, right)
};

std::vector<Slot> ChartSlots()
{
    StandaloneWorld engine;
    SetGenerations(*engine.world, std::vector<GenerationFinish>(UNATTENDED_GENERATIONS, {16, 6000.0f}));
    OverlayFrame(engine);
    const std::vector<BarRun> bars = Bars(*engine.device, BAR_COLOUR);
    EXPECT_EQ(bars.size(), UNATTENDED_GENERATIONS);
    std::vector<Slot> slots;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const BarRun& before = bars[i == 0 ? 0 : i - 1];
        const BarRun& after = bars[i == 0 ? 1 : i];
        const int half = (after.left - (before.left + before.width)) / 2;
        slots.push_back(
            Slot{bars[i].left - half, bars[i].left + bars[i].width + half, bars[i].left + bars[i].width / 2});
    }
    return slots;
}

int CountInColumns(const std::vector<std::uint32_t>& frame, UINT width, DWORD colour, int left, int right, int top,
                   int bottom)
{
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x < right; ++x)
            n += (frame[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] & 0xFFFFFF) == colour;
    return n;
}

// The best time is a point for each generation with finishers, joined only
// to a neighbour with finishers: a generation without any has neither point
// nor line in its slot, and no line passes over it from one side to the other.
TEST(StatisticsOverlay, AGenerationWithoutFinishersHasNoPointAndBreaksTheBestTimeLine)
{
    const std::vector<Slot> slots = ChartSlots();
    ASSERT_EQ(slots.size(), UNATTENDED_GENERATIONS);
    // Finishers in generations 1, 3, 4 and 7 of eight; the times at half the
    // plot or below, far from the titles above it.
    const std::vector<GenerationFinish> generations = {{16, 3000.0f}, {0, 0.0f}, {16, 5000.0f}, {16, 2000.0f},
                                                       {0, 0.0f},     {0, 0.0f}, {16, 4000.0f}, {0, 0.0f}};
    StandaloneWorld engine;
    SetGenerations(*engine.world, generations);
    const std::vector<std::uint32_t> frame = OverlayFrame(engine);
    const UINT width = engine.device->BackBufferWidth();
    const std::vector<BarRun> bars = Bars(*engine.device, BAR_COLOUR);
    ASSERT_EQ(bars.size(), 4u);
    int bottom = 0; // the bars' lowest row
    for (int y = 0; y < static_cast<int>(engine.device->BackBufferHeight()); ++y)
        if (CountInColumns(frame, width, BAR_COLOUR, bars[0].left, bars[0].left + 1, y, y) > 0)
            bottom = y;
    // A quarter of the population finished: the plot is four bars high; a
    // point at its top reaches a few rows past it.
    int barRows = 0;
    const int column = bars[0].left;
    while (CountInColumns(frame, width, BAR_COLOUR, column, column + 1, bottom - barRows, bottom - barRows) > 0)
        barRows += 1;
    const int top = bottom - 4 * barRows - 4;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE("generation " + std::to_string(i + 1));
        if (i >= generations.size() || generations[i].finished == 0)
            EXPECT_EQ(CountInColumns(frame, width, BEST_TIME_COLOUR, slots[i].left, slots[i].right, top, bottom), 0);
        else
            EXPECT_GT(CountInColumns(frame, width, BEST_TIME_COLOUR, slots[i].centre - 1, slots[i].centre + 2, top,
                                     bottom),
                      6)
                << "its point";
    }
    // Generations 3 and 4 are joined across their slots' border.
    EXPECT_GT(CountInColumns(frame, width, BEST_TIME_COLOUR, slots[2].right - 1, slots[2].right + 1, top, bottom), 0);
}

// The panel's lines of figures, as the overlay lays them out: the first 0.4
// of a line below the panel's top at 0.34, one line apart, 0.015 in from its
// left edge at −0.48.
constexpr float PANEL_TOP = 0.34f;
constexpr float FIGURES_LEFT = -0.48f + 0.015f;

float FigureLineY(const CWorld& world, int line)
{
    const float lineHeight = world.hudFont->lineHeight;
    float y = PANEL_TOP - 0.4f * lineHeight;
    for (int l = 1; l < line; ++l)
        y -= lineHeight;
    return y;
}

// The figures say where the run stands: in play the steps and the arrivals
// since the goal (not the last generation's finishers), breeding the step and
// the last generation, also when none of it finished.
TEST(StatisticsOverlay, TheFiguresSayTheStepsAndArrivalsSinceTheGoalInPlay)
{
    const std::vector<GenerationFinish> twenty(UNATTENDED_GENERATIONS, {16, 6000.0f});
    std::vector<GenerationFinish> eight(7, {16, 6000.0f});
    eight.push_back({0, 0.0f});
    const struct {
        const char* name;
        bool play;
        float stepClock;
        std::uint32_t arrived;
        float bestArrival;
        std::vector<GenerationFinish> generations;
        const char* lines[3]; // the second, third and fourth
    } cases[] = {
        {"play, none arrived", true, 300.0f, 0, UNFINISHED_TIME, twenty,
         {"Step 300 since the goal", "Last generation (20): 16 of 64 finished, best time 6000",
          "Since the goal: none arrived yet"}},
        {"play, eight arrived", true, 1234.0f, 8, 900.0f, twenty,
         {"Step 1234 since the goal", "Last generation (20): 16 of 64 finished, best time 6000",
          "Since the goal: 8 arrived, best time 900"}},
        {"play, one arrived", true, 2000.0f, 1, 1999.6f, twenty,
         {"Step 2000 since the goal", "Last generation (20): 16 of 64 finished, best time 6000",
          "Since the goal: 1 arrived, best time 2000"}},
        {"breeding after a generation without finishers", false, 0.0f, 0, UNFINISHED_TIME, eight,
         {"Step 417    Render frequency 60", "Last generation (8): none of 64 finished",
          "Mean fins 0.00    parents 64"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneWorld engine;
        CWorld& world = *engine.world;
        SetGenerations(world, c.generations);
        world.playMode = c.play ? 1 : 0;
        world.stepClock = c.stepClock;
        world.step = 417;
        world.generation = static_cast<std::uint32_t>(c.generations.size());
        world.statistics.play.finished = c.arrived;
        world.statistics.play.bestFinishTime = c.bestArrival;
        const std::vector<std::uint32_t> drawn = OverlayFrame(engine);
        const std::vector<std::uint32_t> bare = ScreenFrameWithoutGlyphs(engine, [&] { world.overlay->Draw(world); });
        std::vector<std::uint32_t> expected;
        for (int line = 2; line <= 4; ++line)
            expected = PrintOver(engine, FIGURES_LEFT, FigureLineY(world, line), 1.0f, TEXT_COLOUR, c.lines[line - 2]);
        for (int line = 2; line <= 4; ++line) {
            const RowBand rows = TextRows(engine, FigureLineY(world, line), 1.0f);
            ASSERT_GT(CompareRows(drawn, bare, engine.device->BackBufferWidth(), rows).pixels, 100) << "line " << line;
            const RowsDifference d = CompareRows(drawn, expected, engine.device->BackBufferWidth(), rows);
            EXPECT_EQ(d.pixels, 0) << "line " << line << " is not \"" << c.lines[line - 2] << "\"";
        }
    }
}

// Middles of runs of marked columns, runs apart by more than `gap` columns.
std::vector<int> RunMiddles(const std::vector<bool>& marked, int gap)
{
    std::vector<int> middles;
    int first = -1, last = -1;
    for (int x = 0; x <= static_cast<int>(marked.size()); ++x) {
        const bool on = x < static_cast<int>(marked.size()) && marked[static_cast<std::size_t>(x)];
        if (on && first >= 0 && x - last > gap) {
            middles.push_back((first + last) / 2);
            first = -1;
        }
        if (on) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    if (first >= 0)
        middles.push_back((first + last) / 2);
    return middles;
}

// Under the chart every fifth generation (every tenth of fifty) and the first
// have a tick and a label, and in play the slot of play has "play"; a
// generation's label that would run into "play" is left out with its tick.
TEST(StatisticsOverlay, TheGenerationsAndPlayAreLabelledUnderTheirBars)
{
    const struct {
        const char* name;
        bool play;
        std::uint32_t generations;
        std::vector<std::uint32_t> labelled;
    } cases[] = {
        {"breeding", false, 20, {1, 5, 10, 15, 20}},
        {"breeding fifty", false, 50, {1, 10, 20, 30, 40, 50}},
        {"play after twenty", true, 20, {1, 5, 10, 15}},
        {"play after ten", true, 10, {1, 5, 10}},
        {"play after thirty-nine", true, 39, {1, 5, 10, 15, 20, 25, 30, 35}},
        {"play after fifty", true, 50, {1, 10, 20, 30, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneWorld engine;
        CWorld& world = *engine.world;
        world.unattendedGenerations = c.generations;
        SetGenerations(world, std::vector<GenerationFinish>(c.generations, {16, 6000.0f}));
        world.playMode = c.play ? 1 : 0;
        world.statistics.play.finished = 8;
        world.statistics.play.bestFinishTime = 900.0f;
        const std::vector<std::uint32_t> frame = OverlayFrame(engine);
        const UINT width = engine.device->BackBufferWidth(), height = engine.device->BackBufferHeight();
        std::vector<int> want;
        const std::vector<BarRun> bars = Bars(*engine.device, BAR_COLOUR);
        ASSERT_EQ(bars.size(), c.generations);
        for (std::uint32_t g : c.labelled)
            want.push_back(bars[g - 1].left + (bars[g - 1].width - 1) / 2);
        if (c.play) {
            const std::vector<BarRun> play = Bars(*engine.device, PLAY_BAR_COLOUR);
            ASSERT_EQ(play.size(), 1u);
            want.push_back(play[0].left + (play[0].width - 1) / 2);
        }
        // The bottom axis: the row fullest of the axes' colour; the ticks hang
        // below it, the labels below them.
        int axis = 0, most = 0;
        for (UINT y = 0; y < height; ++y) {
            const int n = CountInColumns(frame, width, AXIS_COLOUR, 0, static_cast<int>(width), static_cast<int>(y),
                                         static_cast<int>(y));
            if (n > most) {
                most = n;
                axis = static_cast<int>(y);
            }
        }
        // Its ends, past which the scales' own labels stand.
        int axisLeft = static_cast<int>(width), axisRight = 0;
        for (UINT x = 0; x < width; ++x)
            if ((frame[static_cast<std::size_t>(axis) * width + x] & 0xFFFFFF) == AXIS_COLOUR) {
                axisLeft = std::min(axisLeft, static_cast<int>(x));
                axisRight = static_cast<int>(x);
            }
        std::vector<bool> tick(width), letter(width);
        for (UINT x = static_cast<UINT>(axisLeft); x <= static_cast<UINT>(axisRight); ++x) {
            tick[x] = (frame[static_cast<std::size_t>(axis + 2) * width + x] & 0xFFFFFF) == AXIS_COLOUR;
            for (int y = axis + 5; y < axis + 24; ++y) {
                const std::uint32_t p = frame[static_cast<std::size_t>(y) * width + x];
                letter[x] = letter[x] || ((p >> 16 & 0xFF) >= 0x80 && (p >> 8 & 0xFF) >= 0x80 && (p & 0xFF) >= 0x80);
            }
        }
        const std::vector<int> ticks = RunMiddles(tick, 1);
        const std::vector<int> labels = RunMiddles(letter, 6); // the letters of one label are closer
        ASSERT_EQ(ticks.size(), want.size());
        ASSERT_EQ(labels.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(ticks[i], want[i], 2) << "tick " << i;
            EXPECT_NEAR(labels[i], want[i], 3) << "label " << i;
        }
    }
}

} // namespace
