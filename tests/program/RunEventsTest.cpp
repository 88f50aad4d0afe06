// The run's events: their texts, and --pause-on, which ends a headless run at
// the event with its outputs written.
#include "engine/graphics/Device.h"
#include "tests/support/Picture.h"
#include "tests/support/ProgramRun.h"
#include "world/RunEvents.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Short generations of creatures without fins: nobody swims, finishes or
// starves by itself.
constexpr std::uint32_t GENERATION_STEPS = 1000;

// Creature 0 finishes the generation on the given step, sitting at rest on
// its last goal.
void FirstFinisherOnStep(CWorld& world, std::uint32_t step)
{
    for (CCreature& c : world.creatures)
        c.members.clear();
    while (world.step != step)
        world.StepGeneration();
    CCreature& finisher = world.creatures[0];
    finisher.goalIndex = static_cast<std::uint32_t>(world.goals.size() - 1);
    finisher.transform._41 = world.goals.back().x;
    finisher.transform._42 = world.goals.back().y;
    finisher.velocity = D3DXVECTOR3{};
    world.StepGeneration();
    ASSERT_TRUE(finisher.finished);
    ASSERT_EQ(finisher.finishTime, static_cast<float>(step));
}

// On to the next generation's first step.
void EndGeneration(CWorld& world)
{
    const std::uint32_t generation = world.generation;
    while (world.generation == generation)
        world.StepGeneration();
    ASSERT_EQ(world.step, 0u);
}

// A generation's first finisher is a new best only when it is faster than
// every ended generation's best: a tie is no new best, and --pause-on best
// passes it by. The overlay keeps the latest three, oldest first.
TEST(RunEvents, ATieWithTheBestIsNoNewBestAndTheLatestThreeAreKept)
{
    ASSERT_EQ(GetD3DDevice(), nullptr);
    const struct {
        std::uint32_t step;
        bool best;
    } generations[] = {{500, true}, {500, false}, {499, true}, {800, false}, {499, false}, {498, true}};
    const PauseOn pauses[] = {PauseOn::NONE, PauseOn::FIRST_FINISH, PauseOn::BEST};
    for (const PauseOn pauseOn : pauses) {
        SCOPED_TRACE("pause on " + std::to_string(static_cast<int>(pauseOn)));
        EvolutionParameters parameters;
        parameters.stepsPerGeneration = GENERATION_STEPS;
        auto world = std::make_unique<CWorld>(26, parameters);
        world->events.pauseOn = pauseOn;
        std::vector<RunEvent> expected;
        for (std::size_t g = 0; g < std::size(generations); ++g) {
            SCOPED_TRACE("generation " + std::to_string(g + 1));
            FirstFinisherOnStep(*world, generations[g].step);
            expected.push_back(RunEvent{static_cast<std::uint32_t>(g + 1), generations[g].step, generations[g].best});
            const std::size_t kept = std::min(expected.size(), RECENT_EVENTS);
            ASSERT_EQ(world->events.recent.size(), kept);
            for (std::size_t e = 0; e < kept; ++e) {
                const RunEvent& want = expected[expected.size() - kept + e];
                const RunEvent& got = world->events.recent[e];
                EXPECT_EQ(got.generation, want.generation) << "event " << e;
                EXPECT_EQ(got.time, want.time) << "event " << e;
                EXPECT_EQ(got.best, want.best) << "event " << e;
            }
            const bool pause = pauseOn == PauseOn::FIRST_FINISH || (pauseOn == PauseOn::BEST && generations[g].best);
            EXPECT_EQ(world->paused, pause);
            EXPECT_EQ(world->events.pausedByEvent, pause);
            world->paused = world->events.pausedByEvent = false;
            // Later finishers of the generation are no events.
            world->creatures[1].goalIndex = static_cast<std::uint32_t>(world->goals.size() - 1);
            world->creatures[1].transform._41 = world->goals.back().x;
            world->creatures[1].transform._42 = world->goals.back().y;
            world->StepGeneration();
            EXPECT_TRUE(world->creatures[1].finished);
            EXPECT_EQ(world->events.recent.size(), kept);
            EndGeneration(*world);
        }
    }
}

TEST(RunEvents, TextsGroupThousandsWithASpace)
{
    EXPECT_EQ(FirstFinisherText(RunEvent{12, 3115, false}), "generation 12: first finisher at step 3 115");
    EXPECT_EQ(BestTimeText(RunEvent{3, 1942, true}), "new best time 1 942");
    EXPECT_EQ(BestTimeText(RunEvent{3, 1942, false}), "");
    EXPECT_EQ(FirstFinisherText(RunEvent{1, 999, false}), "generation 1: first finisher at step 999");
    EXPECT_EQ(BestTimeText(RunEvent{1, 1234567, true}), "new best time 1 234 567");
}

// Generation 1's first finisher (3233, its best time) finishes on its 3234th
// step; generation 2's (2530) is the next best. Headless, the pause ends the
// run there with its dump and screenshot.
TEST(RunEvents, APauseOnAnEventEndsAHeadlessRunWithItsOutputs)
{
    const struct {
        std::string pauseOn;
        const char* world;
    } cases[] = {
        {"first-finish", "frameCounter 3234 generation 0 step 3234 playMode 0 paused 1"},
        {"best", "frameCounter 3234 generation 0 step 3234 playMode 0 paused 1"},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        ASSERT_EQ(run.Run("--pause-on " + c.pauseOn + " --frames 100000 --dump-state state.txt --screenshot shot.png"), 0)
            << run.dir.ReadText("stderr.txt");
        EXPECT_NE(run.dir.ReadText("state.txt").find(std::string("world ") + c.world), std::string::npos)
            << run.dir.ReadText("state.txt").substr(0, 200);
        EXPECT_TRUE(std::filesystem::exists(run.dir / "shot.png"));
    }
    // Without --frames the event ends it as the run's own end would: the
    // outputs once, and a line that says why.
    ProgramRun own;
    ASSERT_EQ(own.Run("--pause-on first-finish --dump-state state.txt --save end.save --screenshot shot.png"), 0)
        << own.dir.ReadText("stderr.txt");
    EXPECT_NE(own.dir.ReadText("state.txt").find("world frameCounter 3234 generation 0 step 3234 playMode 0 paused 1"),
              std::string::npos);
    EXPECT_NE(own.dir.ReadText("stdout.txt").find("headless run ended after turn 3234, at the event of --pause-on\n"),
              std::string::npos)
        << own.dir.ReadText("stdout.txt");
    EXPECT_TRUE(std::filesystem::exists(own.dir / "shot.png"));
    ASSERT_EQ(own.Run("--load end.save --frames 1 --dump-state loaded.txt"), 0) << own.dir.ReadText("stderr.txt");
    // From generation 3 on (its first finisher, 4043, is no best), first-finish
    // stops in generation 3, best only later.
    ProgramRun from;
    ASSERT_EQ(from.Run("--frames 24000 --save k.save"), 0);
    ASSERT_EQ(from.Run("--load k.save --pause-on first-finish --frames 300000 --dump-state first.txt"), 0);
    ASSERT_EQ(from.Run("--load k.save --pause-on best --frames 300000 --dump-state best.txt"), 0);
    EXPECT_NE(from.dir.ReadText("first.txt").find(" generation 2 step 4044 "), std::string::npos);
    EXPECT_EQ(from.dir.ReadText("best.txt").find(" generation 2 "), std::string::npos);
    EXPECT_NE(from.dir.ReadText("best.txt").find(" paused 1 "), std::string::npos);
    ProgramRun bad;
    EXPECT_EQ(bad.Run("--pause-on never"), 2);
    EXPECT_NE(bad.dir.ReadText("stderr.txt").find("bad value for --pause-on: never (first-finish or best)"),
              std::string::npos);
}

// The colour of the events' lines below the overlay's panel, and what a
// pixel of their letters is over the dark tank: that colour, partly covering.
constexpr int EVENT_RED = 0xFF, EVENT_GREEN = 0xE0, EVENT_BLUE = 0x60;
constexpr int LETTER_TOLERANCE = 0x20;
// A row of a line's letters holds this many such pixels at least; the rows
// of its descenders and a creature's glow fewer.
constexpr int LINE_ROW_PIXELS = 30;

bool EventLetterPixel(std::uint32_t rgb)
{
    const int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 0xFF), b = static_cast<int>(rgb & 0xFF);
    return r >= 0x80 && std::abs(g - r * EVENT_GREEN / EVENT_RED) <= LETTER_TOLERANCE &&
           std::abs(b - r * EVENT_BLUE / EVENT_RED) <= 2 * LETTER_TOLERANCE;
}

struct TextLine {
    int top = 0, bottom = 0, left = 0, right = 0; // rows and columns holding its letters
};

// The lines of the events' text, top to bottom: bands of rows full of their
// letters' pixels.
std::vector<TextLine> EventLines(const Picture& shot)
{
    std::vector<TextLine> lines;
    bool inLine = false;
    for (int y = 0; y < shot.height; ++y) {
        int left = shot.width, right = -1, count = 0;
        for (int x = 0; x < shot.width; ++x)
            if (EventLetterPixel(shot.At(x, y))) {
                left = std::min(left, x);
                right = x;
                count += 1;
            }
        if (count < LINE_ROW_PIXELS) {
            inLine = false;
            continue;
        }
        if (!inLine)
            lines.push_back(TextLine{y, y, left, right});
        TextLine& line = lines.back();
        line.bottom = y;
        line.left = std::min(line.left, left);
        line.right = std::max(line.right, right);
        inLine = true;
    }
    return lines;
}

// The overlay lists the latest three events, newest first: five generations
// in, those of generations 5 (a new best: the longest line), 4 and 3. With
// --pause-on the events show without --events; without either, none.
TEST(RunEvents, TheOverlayListsTheLatestThreeNewestFirst)
{
    const struct {
        const char* options;
        std::size_t lines;
    } cases[] = {
        {"--events --frames 60000", 3},
        {"--events --frames 24000", 2},
        {"--pause-on first-finish", 1},
        {"--frames 60000", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        ProgramRun run;
        ASSERT_EQ(run.Run(std::string(c.options) + " --overlay --screenshot shot.png"), 0)
            << run.dir.ReadText("stderr.txt");
        const Picture shot((run.dir / "shot.png").string());
        ASSERT_TRUE(shot.Loaded());
        const std::vector<TextLine> lines = EventLines(shot);
        ASSERT_EQ(lines.size(), c.lines);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            EXPECT_NEAR(lines[i].left, lines[0].left, 1) << "line " << i << " starts where the first does";
            EXPECT_LT(lines[i].top - lines[i - 1].top, 25) << "line " << i << " follows the one above";
        }
    }
    ProgramRun run;
    ASSERT_EQ(run.Run("--events --frames 60000 --overlay --screenshot shot.png"), 0);
    const std::vector<TextLine> lines = EventLines(Picture((run.dir / "shot.png").string()));
    ASSERT_EQ(lines.size(), 3u);
    // "…, new best time 1 942" makes the newest line the longest by far.
    EXPECT_GT(lines[0].right - lines[1].right, 100);
    EXPECT_NEAR(lines[1].right, lines[2].right, 2);
}

// Without --events and --pause-on, a run is the one it was: the progress lines
// and the dump of a run with --events are the same as without.
TEST(RunEvents, ShowingEventsChangesNothingOfTheRun)
{
    ProgramRun plain, shown;
    ASSERT_EQ(plain.Run("--frames 30000 --dump-state state.txt"), 0);
    ASSERT_EQ(shown.Run("--events --frames 30000 --dump-state state.txt"), 0);
    EXPECT_EQ(shown.dir.Read("state.txt"), plain.dir.Read("state.txt"));
    EXPECT_EQ(shown.dir.Read("stdout.txt"), plain.dir.Read("stdout.txt"));
}

} // namespace
