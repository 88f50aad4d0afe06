// Runs the real program headless in a temporary folder.
#include "tests/ProgramRun.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Runs swimlab with the given arguments inside dir; returns the exit status.
int RunProgram(const TempFolder& dir, const std::string& arguments, std::string* output = nullptr)
{
    const int status = RunProgramIn(dir.path, arguments + " >program-output.txt 2>&1");
    if (output)
        *output = dir.Read("program-output.txt");
    return status;
}

void LinkData(const TempFolder& dir)
{
    ProvideProgramData(dir);
}

} // namespace

TEST(Program, HeadlessRunLogsBannerThenCheckpointsAToGInOrder)
{
    TempFolder dir;
    LinkData(dir);
    dir.Write("main.INI", "[Screen]\nWidth=800\nHeight=600\n");
    ASSERT_EQ(RunProgram(dir, "--headless --frames 5 --screenshot shot.png"), 0);
    const std::string log = dir.ReadText("Log.txt");
    ASSERT_EQ(log.rfind(">>>>>>>>>>>> ", 0), 0u) << log;
    // Checkpoints: "\n<line> <source of the application object>", seven of them.
    std::size_t position = log.find('\n');
    int previousLine = 0;
    int checkpoints = 0;
    while ((position = log.find("\n", position + 1)) != std::string::npos) {
        const std::string rest = log.substr(position + 1, log.find('\n', position + 1) - position - 1);
        int line = 0;
        char source[512] = {};
        if (std::sscanf(rest.c_str(), "%d %511s", &line, source) == 2 && std::string(source).find("Main.cpp") != std::string::npos) {
            EXPECT_GT(line, previousLine) << rest;
            previousLine = line;
            ++checkpoints;
        }
    }
    EXPECT_EQ(checkpoints, 7) << log;
    EXPECT_TRUE(std::filesystem::exists(dir / "shot.png"));
}

TEST(Program, BadOptionsStopBeforeAnythingStarts)
{
    const char* bad[] = {"--bogus", "--frames", "--frames x", "--frames -3", "--screenshot"};
    for (const char* arguments : bad) {
        TempFolder dir;
        std::string output;
        EXPECT_EQ(RunProgram(dir, arguments, &output), 2) << arguments;
        EXPECT_NE(output.find("usage:"), std::string::npos) << arguments;
        EXPECT_FALSE(std::filesystem::exists(dir / "Log.txt") && dir.ReadText("Log.txt").find("Main.cpp") != std::string::npos)
            << arguments;
    }
}

TEST(Program, FramesZeroClosesRightAfterStartUpWithoutDataFolder)
{
    TempFolder dir;
    EXPECT_EQ(RunProgram(dir, "--headless --frames 0"), 0);
}
