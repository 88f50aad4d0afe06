// Runs the real program headless in a temporary folder.
#include "engine/services/Version.h"
#include "tests/support/Picture.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(Program, HeadlessRunLogsBannerThenCheckpointsAToGInOrder)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--frames 5 --screenshot shot.png"), 0);
    const std::string log = run.dir.ReadText("Log.txt");
    ASSERT_EQ(log.rfind(">>>>>>>>>>>> ", 0), 0u) << log;
    // Checkpoints: "\n<line> <source of the application object>", seven of them,
    // the source named by its path in the source tree (not the build machine's).
    std::size_t position = log.find('\n');
    int previousLine = 0;
    int checkpoints = 0;
    while ((position = log.find("\n", position + 1)) != std::string::npos) {
        const std::string rest = log.substr(position + 1, log.find('\n', position + 1) - position - 1);
        int line = 0;
        char source[512] = {};
        if (std::sscanf(rest.c_str(), "%d %511s", &line, source) == 2 && std::string(source).find("MainApp.cpp") != std::string::npos) {
            EXPECT_EQ(std::string(source), "app/MainApp.cpp") << rest;
            EXPECT_GT(line, previousLine) << rest;
            previousLine = line;
            ++checkpoints;
        }
    }
    EXPECT_EQ(checkpoints, 7) << log;
    EXPECT_TRUE(std::filesystem::exists(run.dir / "shot.png"));
}

TEST(Program, BadOptionsStopBeforeAnythingStarts)
{
    const char* bad[] = {"--bogus",      "--frames",           "--frames x", "--frames -3", "--screenshot",
                         "--screenshot --headless", "--screenshot shot.jpg", "--headless=yes"};
    for (const char* arguments : bad) {
        ProgramRun run;
        EXPECT_EQ(run.Run(arguments), 2) << arguments;
        EXPECT_NE(run.dir.ReadText("stderr.txt").find("usage:"), std::string::npos) << arguments;
        EXPECT_FALSE(std::filesystem::exists(run.dir / "Log.txt") &&
                     run.dir.ReadText("Log.txt").find("MainApp.cpp") != std::string::npos)
            << arguments;
    }
}

// A message names a file by its whole path, however long, with UTF-8 names
// as they are and only what would move or restyle the terminal escaped.
TEST(Program, BadOptionsQuoteTheWholePathEscapingOnlyControlCharacters)
{
#ifdef _WIN32
    // Windows names hold no control characters: there the long name is shown
    // whole; its command line takes it unquoted.
    const std::string folder = std::string(150, 'd');
    const std::string shown = folder;
    const std::string quote;
#else
    const std::string folder = std::string(150, 'd') + "\xC3\xA9\x1B[1m";
    const std::string shown = std::string(150, 'd') + "\xC3\xA9\\x1B[1m";
    const std::string quote = "'";
#endif
    ProgramRun run;
    std::filesystem::create_directory(run.dir / folder);
    const struct {
        std::string arguments;
        std::string expected; // the first line of stderr
    } cases[] = {
        {"--screenshot " + quote + folder + "/shot.jpg" + quote,
         "swimlab: --screenshot " + shown + "/shot.jpg: the name must end in .png, .bmp or .tga, the format written"},
        {"--record " + quote + folder + "/run.avi" + quote,
         "swimlab: --record needs a .mp4, .webm, .gif or .mkv name: " + shown + "/run.avi"},
        {"--save " + quote + folder + "/x.save" + quote + " --dump-state " + quote + folder + "/x.save" + quote,
         "swimlab: --save names the file of --dump-state (" + (run.dir / shown).string() +
             "/x.save): one file holds one output"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run.Run(c.arguments), 2) << c.arguments;
        const std::string error = run.dir.ReadText("stderr.txt");
        EXPECT_EQ(error.substr(0, error.find('\n')), c.expected);
    }
    // Input files that cannot be read are named whole in their one line too.
    std::vector<std::string> inputs{"--load", "--plant", "--experiment", "--input"};
#if SWIMLAB_ARCHIVE
    inputs.push_back("--replay");
#endif
    for (const std::string& option : inputs) {
        const std::string arguments =
            option + " " + quote + folder + "/none" + quote + (option == "--replay" ? " --generation 1" : "");
        EXPECT_EQ(run.Run(arguments), 2) << option;
        const std::string error = run.dir.ReadText("stderr.txt");
        EXPECT_NE(error.find(shown + "/none"), std::string::npos) << error;
        EXPECT_EQ(error.find('\x1B'), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
    }
}

// --version prints the version and the licence and starts nothing; --help
// begins with the version.
TEST(Program, VersionIsPrintedAloneAndHeadsTheHelp)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--version"), 0);
    EXPECT_EQ(run.dir.ReadText("stdout.txt"), std::string(PROGRAM_VERSION) + "\nMIT licence: see LICENSE\n");
    EXPECT_FALSE(std::filesystem::exists(run.dir / "Log.txt") &&
                 run.dir.ReadText("Log.txt").find("Main.cpp") != std::string::npos);
    ASSERT_EQ(run.Run("--help"), 0);
    EXPECT_EQ(run.dir.ReadText("stdout.txt").rfind(std::string(PROGRAM_VERSION) + "\nusage: swimlab", 0), 0u);
    EXPECT_EQ(run.Run("--version --bogus"), 2);
    // The file it points to is in the source tree, and holds that licence.
    std::ifstream licence(std::filesystem::path(SWIMLAB_SOURCE_DIR) / "LICENSE");
    std::string firstLine;
    EXPECT_TRUE(std::getline(licence, firstLine));
    EXPECT_EQ(firstLine, "MIT License");
}

// The picture is written in the format its name's extension says, whatever
// its case: the same pixels as PNG, BMP and Targa.
TEST(Program, TheScreenshotIsWrittenInTheFormatItsNameSays)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--frames 1 --screenshot shot.png"), 0);
    ASSERT_EQ(run.Run("--frames 1 --screenshot shot.BMP"), 0);
    ASSERT_EQ(run.Run("--frames 1 --screenshot shot.tga"), 0);
    EXPECT_EQ(run.dir.Read("shot.png").substr(0, 4), "\x89PNG");
    EXPECT_EQ(run.dir.Read("shot.BMP").substr(0, 2), "BM");
    const std::string tga = run.dir.Read("shot.tga");
    ASSERT_GT(tga.size(), 18u);
    EXPECT_TRUE(tga[2] == 2 || tga[2] == 10) << "not a true-colour Targa: type " << int(tga[2]);
    const Picture png((run.dir / "shot.png").string());
    ASSERT_TRUE(png.Loaded());
    for (const char* name : {"shot.BMP", "shot.tga"}) {
        const Picture other((run.dir / name).string());
        EXPECT_EQ(other.width, png.width) << name;
        EXPECT_EQ(other.height, png.height) << name;
        EXPECT_TRUE(other.rgb == png.rgb) << name;
    }
}

// Without its data folder the run goes on with blank images, and says once,
// on stderr and in the log, which folder it looked for.
TEST(Program, AMissingDataFolderIsToldOnceWithWhereItWasLookedFor)
{
    ProgramRun run(false);
    ASSERT_EQ(run.Run("--frames 3 --screenshot shot.png"), 0);
    EXPECT_TRUE(std::filesystem::exists(run.dir / "shot.png"));
    const std::string error = run.dir.ReadText("stderr.txt");
    const std::string head = "swimlab: the data folder was not found: ", tail = " (the images stay blank)\n";
    ASSERT_EQ(error.rfind(head, 0), 0u) << error;
    ASSERT_GE(error.size(), head.size() + tail.size());
    EXPECT_EQ(error.substr(error.size() - tail.size()), tail) << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
    const std::filesystem::path folder = error.substr(head.size(), error.size() - head.size() - tail.size());
    EXPECT_EQ(folder.filename(), "Data") << folder;
    EXPECT_TRUE(std::filesystem::equivalent(folder.parent_path(), run.dir.path)) << folder;
    const std::string log = run.dir.ReadText("Log.txt");
    // The message's line of the log, as stderr has it after "swimlab: ".
    std::string line(1, '\n');
    line.append(error, std::string("swimlab: ").size());
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

struct OwnEnd {
    const char* name;
    const char* arguments;
    const char* script;  // "" for none
    long turn;           // the last turn run; 0: that of "play begins after N steps"
    const char* reason;  // in the last line
};

void PrintTo(const OwnEnd& c, std::ostream* out) { *out << c.name; }

class OwnEnds : public testing::TestWithParam<OwnEnd> {};

// A headless run without --frames ends by itself, after the script's last
// turn or without a script on its first turn in play, exactly as --frames
// would end it there: the same screenshot, state dump, save and progress
// lines; its last line says why it ended.
TEST_P(OwnEnds, EndAsFramesWouldAndSaySo)
{
    const OwnEnd& c = GetParam();
    ProgramRun run;
    ASSERT_EQ(run.Run("--generations 0 --frames 5 --save play.save"), 0); // for a run loaded in play
    const std::string outputs = std::string(c.arguments) + " --screenshot own.png --dump-state own.txt --save own.save";
    ASSERT_EQ(run.Run(outputs, c.script), 0) << run.dir.ReadText("stderr.txt");
    const std::string printed = run.dir.ReadText("stdout.txt");
    long turn = c.turn;
    if (turn == 0) {
        const std::size_t play = printed.find("play begins after ");
        ASSERT_NE(play, std::string::npos) << printed;
        turn = std::stol(printed.substr(play + std::string("play begins after ").size()));
    }
    const std::string last = "headless run ended after turn " + std::to_string(turn) + ", " + c.reason +
                             " (--frames N runs on)\n";
    ASSERT_GE(printed.size(), last.size());
    EXPECT_EQ(printed.substr(printed.size() - last.size()), last) << printed;

    const std::string frames = std::string(c.arguments) + " --frames " + std::to_string(turn);
    ASSERT_EQ(run.Run(frames + " --screenshot frames.png --dump-state frames.txt --save frames.save", c.script), 0);
    EXPECT_EQ(run.dir.ReadText("stdout.txt") + last, printed);
    EXPECT_TRUE(run.dir.Read("own.png") == run.dir.Read("frames.png")) << "the last frames differ";
    EXPECT_EQ(run.dir.Read("own.txt"), run.dir.Read("frames.txt"));
    EXPECT_TRUE(run.dir.Read("own.save") == run.dir.Read("frames.save")) << "the saves differ";
}

INSTANTIATE_TEST_SUITE_P(
    Program, OwnEnds,
    testing::Values(OwnEnd{"WhenPlayBegins", "--generations 1", "", 0, "when play began"},
                    OwnEnd{"OnTheFirstTurnWithNoGenerations", "--generations 0", "", 1, "when play began"},
                    OwnEnd{"InALoadedRunInPlay", "--load play.save", "", 1, "in the play the save had begun"},
                    // Esc starts play at turn 5; the script goes on to turn 40.
                    OwnEnd{"AfterTheScriptsLastTurnInPlay", "", "5 key 1 down\n6 key 1 up\n40 cursor 10 10\n", 40,
                           "the input script's last"},
                    OwnEnd{"AfterTheScriptsLastTurnWhileBreeding", "", "3 key 57 down\n4 key 57 up\n", 4,
                           "the input script's last"}),
    [](const testing::TestParamInfo<OwnEnd>& info) { return std::string(info.param.name); });

TEST(Program, FramesZeroClosesRightAfterStartUpWithoutDataFolder)
{
    ProgramRun run(false);
    EXPECT_EQ(run.Run("--frames 0"), 0);
}

} // namespace
