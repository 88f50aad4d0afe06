// With the SDL backend, a run with a window presents from its own thread; the frames it draws, its
// screenshot and the world's state are those of a headless run. The window
// is SDL's off-screen one, so no display is needed.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>

namespace {

int RunProgram(const TempFolder& dir, const std::string& arguments)
{
    const std::string command = "cd '" + dir.path.string() +
                                "' && SDL_VIDEODRIVER=dummy SWIMLAB_COUNT_PRESENTED=1 '" SWIMLAB_BINARY "' " +
                                arguments + " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(Presenting, WindowRunsDrawWhatHeadlessRunsDraw)
{
    TempFolder dir;
    std::filesystem::create_directory_symlink(std::filesystem::path(SWIMLAB_SOURCE_DIR) / "Data", dir / "Data");
    dir.Write("main.INI", "[Screen]\nWidth=800\nHeight=600\n");
    for (const long frames : {1L, 60L, 61L, 700L}) {
        const std::string common = "--frames " + std::to_string(frames);
        ASSERT_EQ(RunProgram(dir, "--headless " + common + " --screenshot headless.png --dump-state headless.txt"), 0)
            << frames;
        const std::string picture = dir.Read("headless.png");
        ASSERT_FALSE(picture.empty()) << frames;
        for (const char* presenting : {"", " --every-frame"}) {
            ASSERT_EQ(RunProgram(dir, common + presenting + " --screenshot window.png --dump-state window.txt"), 0)
                << frames << presenting << ": " << dir.Read("stderr.txt");
            EXPECT_TRUE(dir.Read("window.png") == picture) << frames << presenting;
            EXPECT_EQ(dir.Read("window.txt"), dir.Read("headless.txt")) << frames << presenting;
        }
    }
}

// Play draws every turn. A window presents one frame per refresh, and the
// last; --every-frame presents them all.
TEST(Presenting, AWindowPresentsOneFramePerRefreshAndEveryFrameAll)
{
    TempFolder dir;
    std::filesystem::create_directory_symlink(std::filesystem::path(SWIMLAB_SOURCE_DIR) / "Data", dir / "Data");
    dir.Write("main.INI", "[Screen]\nWidth=320\nHeight=240\n");
    constexpr int TURNS = 4000;
    const std::string play = "--generations 0 --frames " + std::to_string(TURNS);
    ASSERT_EQ(RunProgram(dir, play + " --every-frame"), 0) << dir.Read("stderr.txt");
    EXPECT_EQ(dir.Read("stderr.txt"), "swimlab: presented " + std::to_string(TURNS) + " frames\n");
    ASSERT_EQ(RunProgram(dir, play), 0) << dir.Read("stderr.txt");
    const std::string told = dir.Read("stderr.txt");
    const long presented = std::strtol(told.c_str() + std::strlen("swimlab: presented "), nullptr, 10);
    // Turns that draw only the pixels of what a refresh takes run far faster
    // than one per refresh, whatever the machine.
    EXPECT_GE(presented, 1) << told;
    EXPECT_LT(presented, TURNS / 2) << told;
}
