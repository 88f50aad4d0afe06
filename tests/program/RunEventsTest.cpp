// The run's events: their texts, and --pause-on, which ends a headless run at
// the event with its outputs written.
#include "tests/support/ProgramRun.h"
#include "world/RunEvents.h"

#include <gtest/gtest.h>

namespace {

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
