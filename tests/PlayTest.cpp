// The whole program, headless, driven by input scripts: what the state dump
// and the screenshot show after the user's actions.
#include "tests/Picture.h"
#include "tests/ProgramRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

std::string Line(const ProgramRun& run, const std::string& prefix, const std::string& file = "state.txt")
{
    std::istringstream lines(run.dir.Read(file));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(prefix, 0) == 0)
            return line;
    return {};
}

TEST(Play, EscDuringBreedingStartsPlayAtOnceWithEveryoneAtTheOrigin)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--frames 1 --dump-state state.txt", "1 key 1 down\n"), 0);
    const auto world = run.Record("world");
    EXPECT_EQ(world.at("playMode"), "1");
    EXPECT_EQ(world.at("frameCounter"), "1");
    EXPECT_EQ(world.at("drawFlag"), "1");
    EXPECT_EQ(Line(run, "goals "), "goals 1");
    EXPECT_EQ(Line(run, "goal 0 "), "goal 0 0.449999988 0.449999988 0 10000");
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(run.Record("creature " + std::to_string(i)).at("position"), "0 0 0") << i;
}

// Held over an update or pressed and released within one turn (a quick
// tap), the Ctrl + click sets the goal under the cursor.
TEST(Play, ControlClickDuringPlaySetsTheGoalUnderTheCursor)
{
    for (const char* click : {"4 button 0 down\n", "4 button 0 down\n4 button 0 up\n"}) {
        ProgramRun run;
        const std::string script = std::string("1 key 1 down\n"
                                               "2 key 1 up\n"
                                               "2 cursor 600 150\n"
                                               "3 key 29 down\n") +
                                   click;
        ASSERT_EQ(run.Run("--frames 4 --dump-state state.txt", script), 0);
        std::istringstream goal(Line(run, "goal 0 ").substr(7));
        float x, y;
        goal >> x >> y;
        EXPECT_NEAR(x, 0.25f, 2e-3f) << click;
        EXPECT_NEAR(y, 0.25f, 2e-3f) << click;
        EXPECT_EQ(run.Record("camera").at("pan"), "0 0 0"); // Ctrl keeps the camera still
    }
}

// 120 turns of 20 notches back and forth, then turns of 2^31 units, then a
// Ctrl + click: the camera and the goal stay finite and nobody arrives.
TEST(Play, HugeWheelTurnsLeaveTheCameraAndTheGoalFinite)
{
    std::string script = "1 cursor 400 300\n3 button 0 down\n4 cursor 600 150\n5 button 0 up\n";
    long turn = 6;
    for (int i = 0; i < 120; ++i, ++turn)
        script += std::to_string(turn) + (i % 2 == 0 ? " wheel 2400\n" : " wheel -2400\n");
    for (int i = 0; i < 20; ++i, ++turn)
        script += std::to_string(turn) + (i % 2 == 0 ? " wheel 2147483647\n" + std::to_string(turn) + " wheel 1\n"
                                                     : " wheel -2147483648\n");
    const long play = turn;
    script += std::to_string(play) + " key 1 down\n" + std::to_string(play + 1) + " key 1 up\n" +
              std::to_string(play + 1) + " key 29 down\n" + std::to_string(play + 2) + " button 0 down\n";
    ProgramRun run;
    ASSERT_EQ(run.Run("--frames " + std::to_string(play + 10) + " --dump-state state.txt", script), 0);
    std::istringstream camera(run.Record("camera").at("pan"));
    float panX = 0.0f, panY = 0.0f;
    camera >> panX >> panY;
    EXPECT_TRUE(camera && std::isfinite(panX) && std::isfinite(panY)) << run.Record("camera").at("pan");
    EXPECT_EQ(Line(run, "goals "), "goals 1");
    std::istringstream goal(Line(run, "goal 0 ").substr(7));
    std::string x, y;
    goal >> x >> y;
    EXPECT_TRUE(std::isfinite(std::strtof(x.c_str(), nullptr)) && std::isfinite(std::strtof(y.c_str(), nullptr)))
        << Line(run, "goal 0 ");
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(run.Record("creature " + std::to_string(i)).at("finished"), "0") << i;
}

TEST(Play, ARightButtonDragMovesTheCreatureUnderTheCursorAndReleasesIt)
{
    const std::string script = "1 key 1 down\n"
                               "2 key 1 up\n"
                               "2 cursor 400 300\n"
                               "4 button 1 down\n"
                               "5 cursor 480 240\n"
                               "6 button 1 up\n";
    ProgramRun held;
    ASSERT_EQ(held.Run("--frames 5 --dump-state state.txt", script), 0);
    EXPECT_EQ(held.Record("world").at("grabbedIndex"), "0");
    const auto creature = held.Record("creature 0");
    EXPECT_EQ(creature.at("held"), "1");
    std::istringstream position(creature.at("position"));
    float x, y;
    position >> x >> y;
    EXPECT_NEAR(x, 0.1f, 2e-3f);
    EXPECT_NEAR(y, 0.1f, 2e-3f);

    ProgramRun released;
    ASSERT_EQ(released.Run("--frames 6 --dump-state state.txt", script), 0);
    EXPECT_EQ(released.Record("world").at("grabbedIndex"), "-1");
    EXPECT_EQ(released.Record("creature 0").at("held"), "0");
}

TEST(Play, SpacePausesTheBreedingAndEveryPausedFrameIsDrawn)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--frames 5 --dump-state state.txt --screenshot shot.png", "3 key 57 down\n"), 0);
    const auto world = run.Record("world");
    EXPECT_EQ(world.at("paused"), "1");
    EXPECT_EQ(world.at("frameCounter"), "2");
    EXPECT_EQ(world.at("playMode"), "0");
    Picture shot((run.dir / "shot.png").string());
    ASSERT_TRUE(shot.Loaded());
    // Anti-aliased head-up text in 0xFF404040 over black.
    EXPECT_GT(shot.CountGrey(0x20, 0x40, 0, 560, 800, 600), 300) << "the head-up text is drawn while paused";
}

TEST(Play, PageUpRaisesTheRenderFrequencyOncePerDrawnStep)
{
    const std::string script = "1 key 201 down\n";
    ProgramRun before;
    ASSERT_EQ(before.Run("--frames 59 --dump-state state.txt", script), 0);
    EXPECT_EQ(before.Record("world").at("renderFrequency"), "60");
    ProgramRun after;
    ASSERT_EQ(after.Run("--frames 60 --dump-state state.txt", script), 0);
    EXPECT_EQ(after.Record("world").at("renderFrequency"), "61");
}

TEST(Play, TheScreenshotShowsTheWaterTheHeadUpTextAndTheHall)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--frames 6000 --dump-state state.txt --screenshot shot.png"), 0);
    Picture shot((run.dir / "shot.png").string());
    ASSERT_TRUE(shot.Loaded());
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);
    EXPECT_GT(shot.Count(0x141E1E, 0, 0, 800, 600), 1000) << "flat water";
    EXPECT_GT(shot.CountGrey(0x20, 0x40, 0, 560, 800, 600), 300) << "head-up text along the bottom";
    int finished = 0;
    for (int i = 0; i < 64; ++i)
        finished += run.Record("creature " + std::to_string(i)).at("finished") == "1" ? 1 : 0;
    ASSERT_GT(finished, 0) << "some creature of the first generation finishes by step 6000";
    // Hall cells lie 80 × 60 pixels apart, ten to a row, the first centred at
    // (-0.45, 0.4), pixel (40, 60); each finisher's tile shows near its corner.
    for (int i = 0; i < finished; ++i) {
        const int x = 40 + 80 * (i % 10) - 30, y = 60 + 60 * (i / 10) - 22;
        EXPECT_NE(shot.At(x, y), 0u) << "hall cell " << i << " of " << finished;
    }
}

TEST(Play, TheSameScriptGivesTheSameDumpAndScreenshot)
{
    const std::string script = "1 cursor 100 100\n"
                               "30 button 0 down\n"
                               "31 cursor 300 200\n"
                               "40 wheel 240\n"
                               "50 button 0 up\n"
                               "70 key 1 down\n";
    ProgramRun first, second;
    ASSERT_EQ(first.Run("--frames 200 --dump-state state.txt --screenshot shot.png", script), 0);
    ASSERT_EQ(second.Run("--frames 200 --dump-state state.txt --screenshot shot.png", script), 0);
    EXPECT_EQ(first.dir.Read("state.txt"), second.dir.Read("state.txt"));
    EXPECT_EQ(first.dir.Read("shot.png"), second.dir.Read("shot.png"));
    EXPECT_FALSE(first.dir.Read("state.txt").empty());
}

TEST(Play, AMalformedInputScriptStopsBeforeStartUp)
{
    const char* bad[] = {"1 key 1 sideways\n", "x key 1 down\n", "2 key 1 down\n1 key 1 up\n", "1 button 9 down\n",
                         "1 dance\n", "1 key PgUp down\n"};
    for (const char* script : bad) {
        ProgramRun run;
        EXPECT_EQ(run.Run("--frames 1", script), 2) << script;
        EXPECT_EQ(run.dir.ReadText("stderr.txt").rfind("input script line ", 0), 0u) << run.dir.ReadText("stderr.txt");
    }
}

TEST(Play, AScriptErrorShowsNoRawBytesOnTheTerminal)
{
    ProgramRun run;
    EXPECT_EQ(run.Run("--frames 1", std::string("1 key 1 \x1b[2J\0\n", 14)), 2);
    EXPECT_EQ(run.dir.ReadText("stderr.txt"), "input script line 1: expected down or up, not '\\x1B[2J\\x00'\n");
}

TEST(Play, AnInputScriptThatIsAFolderIsRefusedAsAMissingFileIs)
{
    ProgramRun run;
    std::filesystem::create_directory(run.dir / "scripts");
    EXPECT_EQ(run.Run("--frames 1 --input scripts"), 2);
    EXPECT_EQ(run.dir.ReadText("stderr.txt"), "input script: cannot open '" + (run.dir / "scripts").string() + "'\n");
    EXPECT_EQ(run.dir.ReadText("stdout.txt"), "") << "nothing started";
}

} // namespace

namespace {

// Twenty generations of 12000 steps each, none ending early: play begins
// with the 240000th step. Holding Page Up draws one step in 300 on the way.
TEST(Play, TheUnattendedPhaseEndsByItselfAndPlayBeginsAtTheCentre)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--frames 240000 --dump-state state.txt", "1 key 201 down\n"), 0);
    const std::string progress = run.dir.ReadText("stdout.txt");
    EXPECT_NE(progress.find("generation 1:"), std::string::npos) << progress;
    EXPECT_NE(progress.find("generation 20:"), std::string::npos) << progress;
    EXPECT_NE(progress.find("play begins after 240000 steps"), std::string::npos) << progress;
    const auto world = run.Record("world");
    EXPECT_EQ(world.at("playMode"), "1");
    EXPECT_EQ(world.at("generation"), "20");
    EXPECT_EQ(world.at("renderFrequency"), "300");
    EXPECT_EQ(Line(run, "goals "), "goals 1");
    EXPECT_EQ(Line(run, "goal 0 "), "goal 0 0.449999988 0.449999988 0 10000");
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(run.Record("creature " + std::to_string(i)).at("position"), "0 0 0") << i;
}

} // namespace
