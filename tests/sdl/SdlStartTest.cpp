// A program whose window cannot be made stops with one line and status 1.
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(SdlStart, AWindowThatCannotBeMadeStopsWithStatusOne)
{
    ProgramRun run;
    // A video driver that does not exist, and no display to fall back on.
    const std::string command = "cd '" + run.dir.path.string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=swimlab-none '" SWIMLAB_BINARY
                                "' --frames 1 --screenshot shot.png >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string error = run.dir.ReadText("stderr.txt");
    EXPECT_EQ(error.rfind("swimlab: cannot start the video system: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
    EXPECT_FALSE(std::filesystem::exists(run.dir / "shot.png"));
}

// With no display SDL would fall back on a driver whose windows nobody sees;
// unless that driver is asked for by name, the start fails and says what to do.
TEST(SdlStart, NoDisplayStopsWithStatusOneAndSaysToRunHeadless)
{
    ProgramRun run;
    const std::string command = "cd '" + run.dir.path.string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" SWIMLAB_BINARY
                                "' --frames 1 --screenshot shot.png >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string error = run.dir.ReadText("stderr.txt");
    // The system's display libraries may have said something before.
    const std::size_t ours = error.find("swimlab: ");
    ASSERT_NE(ours, std::string::npos) << error;
    EXPECT_EQ(error.find("swimlab: no display to open the window on", ours), ours) << error;
    EXPECT_NE(error.find("run with --headless", ours), std::string::npos) << error;
    EXPECT_EQ(error.find('\n', ours), error.size() - 1) << error;
    EXPECT_FALSE(std::filesystem::exists(run.dir / "shot.png"));
}

} // namespace
