// With the SDL backend, a run with a window presents from its own thread; the frames it draws, its
// screenshot and the world's state are those of a headless run. The window
// is SDL's off-screen one, so no display is needed.
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

int RunProgram(const TempFolder& dir, const std::string& arguments)
{
    const std::string command = "cd '" + dir.path.string() + "' && SDL_VIDEODRIVER=dummy '" SWIMLAB_BINARY "' " +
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
        ASSERT_EQ(RunProgram(dir, common + " --screenshot window.png --dump-state window.txt"), 0)
            << frames << ": " << dir.Read("stderr.txt");
        ASSERT_EQ(RunProgram(dir, "--headless " + common + " --screenshot headless.png --dump-state headless.txt"), 0)
            << frames;
        const std::string picture = dir.Read("headless.png");
        ASSERT_FALSE(picture.empty()) << frames;
        EXPECT_TRUE(dir.Read("window.png") == picture) << frames;
        EXPECT_EQ(dir.Read("window.txt"), dir.Read("headless.txt")) << frames;
    }
}
