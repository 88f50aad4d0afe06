// The real program's outputs when they cannot be written, and runs stopped
// by a signal: a failed output is told in one line and makes the exit status
// 1, leaving no part of a file; a stop signal closes through the normal path
// (the screenshot of the frame closed on) and exits with 128 + its number,
// also when an output failed.
#include "tests/support/Picture.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#ifndef _WIN32
#include <csignal>
#include <unistd.h>
#endif

namespace {

constexpr int EXIT_OUTPUT_FAILED = 1;

// Names in the folder that a writer's temporary would have.
std::vector<std::string> Temporaries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".tmp")
            names.push_back(entry.path().filename().string());
    return names;
}

struct FailedOutput {
    const char* name;
    const char* arguments;
    const char* script;
    const char* expected; // how the one line on stderr begins, after "swimlab: "
};

void PrintTo(const FailedOutput& c, std::ostream* out) { *out << c.name; }

class FailedOutputs : public testing::TestWithParam<FailedOutput> {};

TEST_P(FailedOutputs, AreToldInOneLineAndMakeTheExitStatusOne)
{
    const FailedOutput& c = GetParam();
    ProgramRun run;
    std::filesystem::create_directory(run.dir / "swimlab-3.save"); // F5's save at turn 3 cannot replace a folder
    std::filesystem::create_directory(run.dir / "folder.png");
    EXPECT_EQ(run.Run(c.arguments, c.script), EXIT_OUTPUT_FAILED);
    const std::string error = run.dir.ReadText("stderr.txt");
    EXPECT_EQ(error.rfind(std::string("swimlab: ") + c.expected, 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_TRUE(Temporaries(run.dir.path).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FailedOutputs,
    testing::Values(
        FailedOutput{"SaveInAMissingFolder", "--frames 5 --save missing/x.save", "", "cannot write the save "},
        FailedOutput{"DumpInAMissingFolder", "--frames 5 --dump-state missing/state.txt", "",
                     "cannot write the state dump "},
        FailedOutput{"ScreenshotInAMissingFolder", "--frames 5 --screenshot missing/shot.png", "",
                     "cannot write the screenshot "},
        FailedOutput{"ScreenshotOverAFolder", "--frames 5 --screenshot folder.png", "",
                     "cannot write the screenshot "},
        FailedOutput{"F5OverAFolder", "--frames 5", "3 key 63 down\n4 key 63 up\n", "cannot write the save "}),
    [](const testing::TestParamInfo<FailedOutput>& info) { return std::string(info.param.name); });

// F5 held down over many turns is one press: one save, of the turn it went down.
TEST(Outputs, F5HeldDownAcrossTurnsWritesOneSave)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--frames 30", "3 key 63 down\n20 key 63 up\n25 key 63 down\n"), 0);
    std::vector<std::string> saves;
    for (const auto& entry : std::filesystem::directory_iterator(run.dir.path))
        if (entry.path().extension() == ".save")
            saves.push_back(entry.path().filename().string());
    std::sort(saves.begin(), saves.end());
    EXPECT_EQ(saves, (std::vector<std::string>{"swimlab-25.save", "swimlab-3.save"}));
}

#ifndef _WIN32
// A file-size limit fills the statistics file up mid-run, as a full disk
// does: the row that no longer fits is cut off again, the run goes on and
// says so, and the file holds whole rows only.
TEST(Outputs, AStatisticsFileThatFillsUpKeepsWholeRowsOnly)
{
    constexpr std::size_t LIMIT_BYTES = 512; // "ulimit -f 1" of the system's shell
    ProgramRun run;
    const std::string command = "cd '" + run.dir.path.string() + "' && trap '' XFSZ && ulimit -f 1 && '" SWIMLAB_BINARY
                                "' --headless --frames 60000 --stats s.csv >/dev/null 2>stderr.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), EXIT_OUTPUT_FAILED);
    const std::string csv = run.dir.Read("s.csv");
    EXPECT_EQ(run.dir.ReadText("stderr.txt"),
              "swimlab: cannot write the statistics file " + (run.dir / "s.csv").string() + ": File too large\n");
    ASSERT_LE(csv.size(), LIMIT_BYTES);
    ASSERT_GE(csv.size(), 2u);
    EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
    std::istringstream lines(csv);
    int rows = 0;
    for (std::string line; std::getline(lines, line); ++rows)
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 14) << line;
    EXPECT_GE(rows, 3) << csv; // the header and the generations that fitted
}

struct StopSignal {
    const char* name;
    int signal;
    int status;
};

void PrintTo(const StopSignal& c, std::ostream* out) { *out << c.name; }

class StopSignals : public testing::TestWithParam<StopSignal> {};

// Runs the program in run's folder with an F5 press at turn 400 and the
// given screenshot, and stops it by signal once that save is written;
// returns how it ended (waitpid's status), -1 when it could not be started.
int StopAfterTurn400(ProgramRun& run, int signal, const char* screenshot)
{
    run.dir.Write("input.txt", "3 key 63 down\n4 key 63 up\n400 key 63 down\n401 key 63 up\n");
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(run.dir.path.c_str()) != 0 || !freopen("stderr.txt", "w", stderr))
            _exit(127);
        execl(SWIMLAB_BINARY, SWIMLAB_BINARY, "--headless", "--frames", "100000000", "--screenshot", screenshot,
              "--input", "input.txt", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0)
        return -1;
    // The F5 save of turn 400 shows the loop is running, with frames presented.
    for (int i = 0; i < 400 && !std::filesystem::exists(run.dir / "swimlab-400.save"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(pid, signal);
    int status = 0;
    return waitpid(pid, &status, 0) == pid ? status : -1;
}

// The run is stopped long before its --frames: the screenshot is the frame
// it closes on, drawn then (the turns before skipped their pixel work).
TEST_P(StopSignals, CloseThroughTheNormalPathWithTheSignalsStatus)
{
    const StopSignal& c = GetParam();
    ProgramRun run;
    const int status = StopAfterTurn400(run, c.signal, "shot.png");
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    const Picture shot((run.dir / "shot.png").string());
    ASSERT_TRUE(shot.Loaded());
    constexpr int DRAWN_PIXELS = 1000; // far fewer than the text, the creatures and the goals cover
    EXPECT_LT(shot.Count(0x000000, 0, 0, shot.width, shot.height), shot.width * shot.height - DRAWN_PIXELS)
        << "the frame was never rasterised";
}

// A signal's status wins over a failed output's 1, whether the output failed
// during the run (an F5 save) or in the close the signal brings (the
// screenshot); the failure is still told.
TEST(Outputs, TheSignalsStatusWinsOverAFailedOutput)
{
    const struct {
        const char* name;
        int signal, status;
        bool f5Fails;
        const char* screenshot;
        const char* expected; // how stderr begins, after "swimlab: "
    } cases[] = {
        {"F5 save, SIGTERM", SIGTERM, 143, true, "shot.png", "cannot write the save "},
        {"F5 save, SIGINT", SIGINT, 130, true, "shot.png", "cannot write the save "},
        {"screenshot, SIGTERM", SIGTERM, 143, false, "missing/shot.png", "cannot write the screenshot "},
        {"screenshot, SIGHUP", SIGHUP, 129, false, "missing/shot.png", "cannot write the screenshot "},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        if (c.f5Fails)
            std::filesystem::create_directory(run.dir / "swimlab-3.save"); // no file can replace a folder
        const int status = StopAfterTurn400(run, c.signal, c.screenshot);
        ASSERT_TRUE(WIFEXITED(status)) << c.name << ": ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.name;
        const std::string error = run.dir.ReadText("stderr.txt");
        EXPECT_EQ(error.rfind(std::string("swimlab: ") + c.expected, 0), 0u) << c.name << ": " << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << c.name << ": " << error;
        EXPECT_TRUE(std::filesystem::exists(run.dir / "swimlab-400.save")) << c.name << ": the run went on";
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, StopSignals,
                         testing::Values(StopSignal{"Interrupt", SIGINT, 130}, StopSignal{"Terminate", SIGTERM, 143},
                                         StopSignal{"HangUp", SIGHUP, 129}),
                         [](const testing::TestParamInfo<StopSignal>& info) { return std::string(info.param.name); });
#endif

} // namespace
