// The command line's own rules: an option given twice, and output files that
// are input files or each other.
#include "app/Options.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(Options, AnOptionGivenTwiceIsRefused)
{
    const std::vector<std::vector<const char*>> twice = {
        {"--frames", "1", "--frames", "2"},   {"--save", "a", "--save", "b"}, {"--headless", "--headless"}, {"--every-frame", "--every-frame"},
        {"--help", "-h"},                     {"--seed", "1", "--seed", "1"}, {"--stats", "s", "--input", "i", "--stats", "t"},
        {"--follow", "1", "--replay", "a", "--follow", "2"}};
    for (const std::vector<const char*>& arguments : twice) {
        std::vector<const char*> argv = {"swimlab"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ProgramOptions options;
        std::string error;
        EXPECT_FALSE(ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << arguments[0];
        const std::string option = arguments[0] == std::string("-h") ? "--help" : arguments[0];
        EXPECT_EQ(error, option + " is given twice");
    }
    // Different options with the same value are fine.
    const char* argv[] = {"swimlab", "--seed", "3", "--generations", "3"};
    ProgramOptions options;
    std::string error;
    EXPECT_TRUE(ParseProgramOptions(5, argv, options, error)) << error;
}

bool Parse(const std::vector<const char*>& arguments, ProgramOptions& options, std::string& error)
{
    std::vector<const char*> argv = {"swimlab"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

// A value follows its option as the next word or after '=' in the same word,
// with the same meaning and the same checks.
TEST(Options, AValueFollowsAsTheNextWordOrAfterAnEqualsSign)
{
    ProgramOptions spaced, joined;
    std::string error;
    ASSERT_TRUE(Parse({"--frames", "10", "--seed", "7", "--screenshot", "a=b.png", "--overlay"}, spaced, error))
        << error;
    ASSERT_TRUE(Parse({"--frames=10", "--seed=7", "--screenshot=a=b.png", "--overlay"}, joined, error)) << error;
    for (const ProgramOptions* options : {&spaced, &joined}) {
        EXPECT_EQ(options->shell.frames, 10);
        EXPECT_TRUE(options->seedGiven);
        EXPECT_EQ(options->seed, 7u);
        EXPECT_EQ(options->shell.screenshot, "a=b.png");
        EXPECT_TRUE(options->overlay);
    }
    ProgramOptions options;
    EXPECT_FALSE(Parse({"--frames=10", "--frames", "5"}, options, error));
    EXPECT_EQ(error, "--frames is given twice");
    ProgramOptions replaySpaced, replayJoined;
    ASSERT_TRUE(Parse({"--replay", "a.sqlite", "--generation", "3", "--pause-on", "best"}, replaySpaced, error))
        << error;
    ASSERT_TRUE(Parse({"--replay=a.sqlite", "--generation=3", "--pause-on=best"}, replayJoined, error)) << error;
    for (const ProgramOptions* replay : {&replaySpaced, &replayJoined}) {
        EXPECT_EQ(replay->replay, "a.sqlite");
        EXPECT_EQ(replay->replayGeneration, 3u);
        EXPECT_EQ(replay->pauseOn, PauseOn::BEST);
    }
    // --export-genome takes its two values as the next two words only.
    ASSERT_TRUE(Parse({"--export-genome", "2.5", "g.txt", "--load", "k.save"}, options = {}, error)) << error;
    EXPECT_EQ(options.exportGenomeId, "2.5");
    EXPECT_EQ(options.exportGenome, "g.txt");
    EXPECT_FALSE(Parse({"--export-genome=2.5", "g.txt", "--load", "k.save"}, options = {}, error));
    EXPECT_EQ(error, "--export-genome takes two values, as the next two words: --export-genome ID FILE");
    EXPECT_FALSE(Parse({"--export-genome", "2.5", "--load", "k.save"}, options = {}, error));
    EXPECT_EQ(error, "--export-genome needs an id (G.I) and a file name");
}

struct BadValue {
    std::vector<const char*> arguments;
    const char* expected; // the one-line reason
};

TEST(Options, BadValuesAreRefusedWithTheirReason)
{
    const BadValue cases[] = {
        // The file name was left out: the next option is not taken for it.
        {{"--screenshot", "--headless"}, "--screenshot needs a file name, not the option --headless"},
        {{"--load", "--frames", "3"}, "--load needs a file name, not the option --frames"},
        {{"--frames", "--headless"}, "--frames needs a number, not the option --headless"},
        {{"--input=--x"}, "--input needs a file name, not the option --x"},
        {{"--frames="}, "bad value for --frames: "},
        {{"--frames=x"}, "bad value for --frames: x"},
        {{"--save="}, "--save needs a file name"},
        {{"--headless=1"}, "--headless takes no value"},
        {{"--overlay="}, "--overlay takes no value"},
        {{"--bogus=1"}, "unknown option: --bogus"},
        {{"--events=1"}, "--events takes no value"},
        {{"--replay", "a.sqlite", "--generation", "2", "--set", "population=32"},
         "--replay cannot be combined with --seed, --generations, --load, --archive, --set or --experiment: the "
         "archive holds the run"},
        // A creature of the replayed generation, by its index.
        {{"--follow", "x", "--replay", "a", "--generation", "1"}, "bad value for --follow: x (a creature's index, 0 ... 4095)"},
        {{"--follow", "-1", "--replay", "a", "--generation", "1"}, "bad value for --follow: -1 (a creature's index, 0 ... 4095)"},
        {{"--follow", "4096", "--replay", "a", "--generation", "1"}, "bad value for --follow: 4096 (a creature's index, 0 ... 4095)"},
        {{"--follow", "3"}, "--follow needs --replay: it follows a creature of the replayed generation"},
        {{"--follow", "3", "--replay", "a", "--export-genome", "2.1", "g.txt"},
         "--follow cannot be combined with --export-genome: nothing runs"},
        // Only the formats the program writes.
        {{"--screenshot", "out.jpg"}, "--screenshot out.jpg: the name must end in .png, .bmp or .tga, the format written"},
        {{"--screenshot=out"}, "--screenshot out: the name must end in .png, .bmp or .tga, the format written"},
        {{"--screenshot", "png"}, "--screenshot png: the name must end in .png, .bmp or .tga, the format written"},
    };
    for (const BadValue& c : cases) {
        ProgramOptions options;
        std::string error;
        EXPECT_FALSE(Parse(c.arguments, options, error)) << c.expected;
        EXPECT_EQ(error, c.expected);
    }
    for (const char* name : {"a.png", "B.BMP", "c.Tga", "dir.jpg/d.png"}) {
        ProgramOptions options;
        std::string error;
        EXPECT_TRUE(Parse({"--screenshot", name}, options, error)) << error;
    }
}

struct SharedFile {
    const char* name;
    const char* arguments;
    const char* expected; // how the one line begins, after "swimlab: "
};

void PrintTo(const SharedFile& c, std::ostream* out) { *out << c.name; }

class SharedFiles : public testing::TestWithParam<SharedFile> {};

// Refused before anything is read or written: exit 2, one line, every file
// as it was.
TEST_P(SharedFiles, AreRefusedAndNothingIsTouched)
{
    const SharedFile& c = GetParam();
    ProgramRun run;
    const std::string save = "not read: the check comes first\n", script = "1 key 57 down\n";
    run.dir.Write("load.save", save);
    run.dir.Write("input.txt", script);
    std::filesystem::create_directory(run.dir / "sub");
#ifndef _WIN32
    std::filesystem::create_symlink("load.save", run.dir / "link.png");
    std::filesystem::create_hard_link(run.dir / "load.save", run.dir / "hard.save");
#endif
    EXPECT_EQ(RunProgramIn(run.dir.path, std::string("--headless --frames 1 ") + c.arguments +
                                             " >stdout.txt 2>stderr.txt"),
              2);
    const std::string error = run.dir.ReadText("stderr.txt");
    EXPECT_EQ(error.rfind(std::string("swimlab: ") + c.expected, 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_EQ(run.dir.Read("load.save"), save);
    EXPECT_EQ(run.dir.Read("input.txt"), script);
    EXPECT_FALSE(std::filesystem::exists(run.dir / "out.save"));
}

INSTANTIATE_TEST_SUITE_P(
    Options, SharedFiles,
    testing::Values(
        SharedFile{"StatsOverTheLoad", "--load load.save --stats load.save", "--stats names the file of --load"},
        SharedFile{"DumpOverTheLoadSpelledOtherwise", "--load load.save --dump-state sub/../load.save",
                   "--dump-state names the file of --load"},
        SharedFile{"StatsOverTheScript", "--input input.txt --stats ./input.txt", "--stats names the file of --input"},
        SharedFile{"SaveOverTheScript", "--save input.txt --input input.txt", "--save names the file of --input"},
        SharedFile{"TwoOutputsInOneFile", "--save out.save --dump-state out.save",
                   "--save names the file of --dump-state"}
#ifndef _WIN32
        ,
        SharedFile{"ScreenshotOverALinkToTheLoad", "--load load.save --screenshot link.png",
                   "--screenshot names the file of --load"},
        SharedFile{"SaveOverAHardLinkOfTheLoad", "--load load.save --save hard.save", "--save names the file of --load"}
#endif
        ),
    [](const testing::TestParamInfo<SharedFile>& info) { return std::string(info.param.name); });

} // namespace
