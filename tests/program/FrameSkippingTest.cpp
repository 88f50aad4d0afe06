// A headless run rasterises only the frames that can become its screenshot;
// the picture and the world's state are those of a run that rasterises every
// frame, whatever the last turn, the render frequency, pausing or playing.
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Page Down held to render frequency 1, then Page Up briefly.
constexpr const char* FREQUENCY_DOWN = "1 key 209 down\n2000 key 209 up\n2500 key 201 down\n2600 key 201 up\n";
// Page Up held: the frequency climbs to its largest, 300, well before turn 40000.
constexpr const char* FREQUENCY_UP = "1 key 201 down\n";
constexpr const char* PAUSES = "100 key 57 down\n101 key 57 up\n300 key 57 down\n301 key 57 up\n";
// Play from turn 5, panning, zooming, a goal, a dragged creature, a pause.
constexpr const char* PLAY =
    "5 key 1 down\n6 key 1 up\n20 cursor 400 300\n21 button 0 down\n22 cursor 450 320\n31 button 0 up\n"
    "40 wheel 240\n60 key 29 down\n61 cursor 200 100\n62 button 0 down\n63 button 0 up\n64 key 29 up\n"
    "80 cursor 420 310\n81 button 1 down\n85 cursor 300 200\n100 button 1 up\n120 key 57 down\n121 key 57 up\n"
    "160 key 57 down\n161 key 57 up\n";

struct SkippingCase {
    const char* name;
    long frames;
    const char* script;
};

void PrintTo(const SkippingCase& c, std::ostream* out) { *out << c.name; }

class FrameSkipping : public testing::TestWithParam<SkippingCase> {};

} // namespace

// Each case runs the program three times: skipping pixel work, rasterising
// every frame, and with no screenshot at all.
TEST_P(FrameSkipping, ScreenshotsAndStatesMatchRunsThatRasteriseEveryFrame)
{
    const SkippingCase& c = GetParam();
    ProgramRun run;
    const std::string frames = "--frames " + std::to_string(c.frames);
    ASSERT_EQ(run.Run(frames + " --screenshot skipped.png --dump-state skipped.txt", c.script), 0);
    ASSERT_EQ(run.Run(frames + " --rasterise-all --screenshot every.png --dump-state every.txt", c.script), 0);
    ASSERT_EQ(run.Run(frames + " --dump-state none.txt", c.script), 0);
    const std::string picture = run.dir.Read("every.png");
    ASSERT_FALSE(picture.empty());
    EXPECT_TRUE(run.dir.Read("skipped.png") == picture);
    EXPECT_EQ(run.dir.Read("skipped.txt"), run.dir.Read("every.txt"));
    EXPECT_EQ(run.dir.Read("none.txt"), run.dir.Read("every.txt"));
}

INSTANTIATE_TEST_SUITE_P(Turns, FrameSkipping,
                         testing::Values(SkippingCase{"FirstTurn", 1, ""},
                                         SkippingCase{"BeforeTheFirstDrawnTurn", 59, ""},
                                         SkippingCase{"OnTheFirstDrawnTurn", 60, ""},
                                         SkippingCase{"AfterIt", 61, ""},
                                         SkippingCase{"AGapsLengthIn", 301, ""},
                                         SkippingCase{"Later", 1000, ""},
                                         SkippingCase{"Frequency1", 1999, FREQUENCY_DOWN},
                                         SkippingCase{"FrequencyBackUp", 2650, FREQUENCY_DOWN},
                                         // The last drawn turn 299 turns before the end.
                                         SkippingCase{"Frequency300BetweenDrawnTurns", 40199, FREQUENCY_UP},
                                         SkippingCase{"Frequency300OnADrawnTurn", 40200, FREQUENCY_UP},
                                         SkippingCase{"Paused", 150, PAUSES},
                                         SkippingCase{"Resumed", 350, PAUSES},
                                         SkippingCase{"Playing", 30, PLAY},
                                         SkippingCase{"PlayingPaused", 130, PLAY},
                                         SkippingCase{"PlayingResumed", 175, PLAY}),
                         [](const testing::TestParamInfo<SkippingCase>& info) { return std::string(info.param.name); });
