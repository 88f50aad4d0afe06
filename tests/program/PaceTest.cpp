// The real-time pace of play: its option and its key change only when turns
// run, never what they compute; a headless run, which nobody watches, never
// waits (in a window the pace is measured in tests/sdl/Window.cpp).
#include "app/Options.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Play from the first turn, with a goal and a drag; then the pace key.
constexpr const char* PACE_KEY_PRESSES = "40 key P down\n41 key P up\n50 key P down\n51 key P up\n"
                                         "60 key 25 down\n61 key 25 up\n";
constexpr const char* PLAY_INPUT = "5 cursor 500 200\n6 key LeftCtrl down\n7 button 0 down\n8 button 0 up\n"
                                   "9 key LeftCtrl up\n20 cursor 400 300\n21 button 1 down\n30 cursor 350 250\n"
                                   "35 button 1 up\n";

TEST(Pace, NeitherTheOptionNorTheKeyChangesWhatARunComputesAndHeadlessNothingWaits)
{
    const std::string arguments = "--generations 0 --frames 300 --dump-state state.txt --screenshot shot.png";
    ProgramRun plain, keys, paced;
    ASSERT_EQ(plain.Run(arguments, PLAY_INPUT), 0);
    ASSERT_EQ(keys.Run(arguments, std::string(PLAY_INPUT) + PACE_KEY_PRESSES), 0);
    // One step a second: 300 turns would take five minutes if this run waited.
    ASSERT_EQ(paced.Run(arguments + " --pace 1", std::string(PLAY_INPUT) + PACE_KEY_PRESSES), 0);
    const std::string state = plain.dir.Read("state.txt");
    ASSERT_NE(state.find("playMode 1"), std::string::npos);
    for (const ProgramRun* run : {&keys, &paced}) {
        EXPECT_EQ(run->dir.Read("state.txt"), state);
        EXPECT_EQ(run->dir.Read("shot.png"), plain.dir.Read("shot.png"));
        EXPECT_EQ(run->dir.Read("stdout.txt"), plain.dir.Read("stdout.txt"));
        EXPECT_EQ(run->dir.Read("stderr.txt"), "");
    }
}

TEST(Pace, TheOptionTakesOneToTenThousandStepsASecond)
{
    struct Case {
        std::vector<const char*> arguments;
        unsigned pace;     // 0: refused
        const char* error; // the one line when refused
    };
    const Case cases[] = {
        {{"--pace", "1"}, 1, ""},
        {{"--pace", "60"}, 60, ""},
        {{"--pace", "10000"}, 10000, ""},
        {{"--pace", "0"}, 0, "bad value for --pace: 0 (1 ... 10000 steps a second)"},
        {{"--pace", "10001"}, 0, "bad value for --pace: 10001 (1 ... 10000 steps a second)"},
        {{"--pace", "-5"}, 0, "bad value for --pace: -5 (1 ... 10000 steps a second)"},
        {{"--pace", "fast"}, 0, "bad value for --pace: fast (1 ... 10000 steps a second)"},
        {{"--pace", ""}, 0, "bad value for --pace:  (1 ... 10000 steps a second)"},
        {{"--pace"}, 0, "--pace needs a number"},
        {{"--pace", "5", "--pace", "5"}, 0, "--pace is given twice"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"swimlab"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        ProgramOptions options;
        std::string error;
        const bool parsed = ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), options, error);
        const std::string given = c.arguments.size() > 1 ? c.arguments[1] : "(none)";
        EXPECT_EQ(parsed, c.pace > 0) << given;
        if (c.pace > 0)
            EXPECT_EQ(options.pace, c.pace) << given;
        else
            EXPECT_EQ(error, c.error) << given;
    }
    ProgramOptions none;
    std::string error;
    const char* argv[] = {"swimlab"};
    ASSERT_TRUE(ParseProgramOptions(1, argv, none, error));
    EXPECT_EQ(none.pace, 0u) << "off unless asked for";
}

TEST(Pace, ABadPaceStopsTheProgramBeforeItStarts)
{
    ProgramRun run;
    EXPECT_EQ(run.Run("--frames 1 --pace 0"), 2);
    const std::string error = run.dir.ReadText("stderr.txt");
    EXPECT_EQ(error.substr(0, error.find('\n')), "swimlab: bad value for --pace: 0 (1 ... 10000 steps a second)");
    EXPECT_EQ(run.dir.ReadText("stdout.txt"), "");
}

} // namespace
