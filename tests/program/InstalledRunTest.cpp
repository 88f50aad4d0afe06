// The program laid out as installed (<prefix>/bin/swimlab beside
// <prefix>/share/swimlab/ with main.INI and Data/), started from a folder that
// holds neither: its data from the installation, its settings from the user's
// folder or the installation's, the log and F5 saves in the user's data
// folder, relative option paths in the starting folder. Started from a folder
// with a main.INI it runs from that folder as before.
#ifndef _WIN32
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

const std::string F5_AT_TURN_3 = "3 key 63 down\n4 key 63 up\n";

// The width and height a PNG's header gives.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& png)
{
    auto at = [&png](std::size_t offset) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4 && offset + i < png.size(); ++i)
            value = value << 8 | static_cast<unsigned char>(png[offset + i]);
        return value;
    };
    return {at(16), at(20)};
}

struct InstalledRun {
    InstalledRun()
    {
        fs::create_directories(root / "prefix/bin");
        fs::copy_file(SWIMLAB_BINARY, root / "prefix/bin/swimlab");
        root.Write("prefix/share/swimlab/main.INI", "[Screen]\nWidth=800\nHeight=600\n");
        // A copy, so that nothing the program writes in its data folder reaches the source tree.
        fs::copy(fs::path(SWIMLAB_SOURCE_DIR) / "Data", root / "prefix/share/swimlab/Data",
                 fs::copy_options::recursive);
        fs::create_directories(root / "start");
        fs::create_directories(root / "home");
        root.Write("start/input.txt", F5_AT_TURN_3);
    }

    // Runs the installed program in start/ with the given variables and HOME
    // in home/ (or no HOME at all); returns its exit status.
    int Run(const std::string& environment, const std::string& arguments, bool home = true)
    {
        const std::string homeVariable = home ? "HOME='" + (root / "home").string() + "' " : "";
        const std::string command = "cd '" + (root / "start").string() +
                                    "' && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u HOME " + homeVariable +
                                    environment + " '" +
                                    (root / "prefix/bin/swimlab").string() + "' --headless " + arguments +
                                    " >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempFolder root;
};

TEST(InstalledRun, ReadsTheInstallationAndWritesInTheUsersDataFolder)
{
    InstalledRun installed;
    ASSERT_EQ(installed.Run("", "--frames 5 --input input.txt --screenshot shot.png --dump-state state.txt"), 0)
        << installed.root.ReadText("start/stderr.txt");
    const fs::path userData = installed.root / "home/.local/share/swimlab";
    EXPECT_EQ(installed.root.ReadText("home/.local/share/swimlab/Log.txt").rfind(">>>>>>>>>>>> ", 0), 0u);
    EXPECT_TRUE(fs::exists(userData / "swimlab-3.save"));
    EXPECT_FALSE(fs::exists(installed.root / "start/Log.txt"));
    EXPECT_FALSE(fs::exists(installed.root / "start/swimlab-3.save"));

    // The same pixels and state as the program run from a folder holding main.INI and Data/.
    ProgramRun portable;
    portable.dir.Write("input.txt", F5_AT_TURN_3);
    ASSERT_EQ(portable.Run("--frames 5 --input input.txt --screenshot shot.png --dump-state state.txt"), 0);
    EXPECT_TRUE(installed.root.Read("start/shot.png") == portable.dir.Read("shot.png")) << "the frames differ";
    EXPECT_EQ(installed.root.Read("start/state.txt"), portable.dir.Read("state.txt"));
    EXPECT_TRUE(installed.root.Read("home/.local/share/swimlab/swimlab-3.save") ==
                portable.dir.Read("swimlab-3.save"));
}

TEST(InstalledRun, TheUsersMainIniWinsAndXdgFoldersAreHonoured)
{
    InstalledRun installed;
    const fs::path config = installed.root / "config", data = installed.root / "data";
    installed.root.Write("config/swimlab/main.INI", "[Screen]\nWidth=320\nHeight=240\n");
    const std::string xdg = "XDG_CONFIG_HOME='" + config.string() + "' XDG_DATA_HOME='" + data.string() + "'";
    ASSERT_EQ(installed.Run(xdg, "--frames 5 --input input.txt --screenshot shot.png"), 0);
    EXPECT_EQ(PngSize(installed.root.Read("start/shot.png")), std::make_pair(320u, 240u));
    EXPECT_TRUE(fs::exists(data / "swimlab/Log.txt"));
    EXPECT_TRUE(fs::exists(data / "swimlab/swimlab-3.save"));
    EXPECT_FALSE(fs::exists(installed.root / "home/.local"));

    // Relative variables are ignored, as the XDG rules say: the defaults below HOME apply.
    ASSERT_EQ(installed.Run("XDG_CONFIG_HOME=config XDG_DATA_HOME=data", "--frames 5 --screenshot shot.png"), 0);
    EXPECT_EQ(PngSize(installed.root.Read("start/shot.png")), std::make_pair(800u, 600u));
    EXPECT_TRUE(fs::exists(installed.root / "home/.local/share/swimlab/Log.txt"));
}

TEST(InstalledRun, AStartFolderWithItsOwnMainIniRunsFromThatFolder)
{
    InstalledRun installed;
    installed.root.Write("start/main.INI", "[Screen]\nWidth=320\nHeight=240\n");
    ASSERT_EQ(installed.Run("", "--frames 5 --input input.txt --screenshot shot.png"), 0);
    EXPECT_EQ(PngSize(installed.root.Read("start/shot.png")), std::make_pair(320u, 240u));
    EXPECT_TRUE(fs::exists(installed.root / "start/Log.txt"));
    EXPECT_TRUE(fs::exists(installed.root / "start/swimlab-3.save"));
    EXPECT_FALSE(fs::exists(installed.root / "home/.local"));
}

// Data/ alone is enough: the folder is the program's, with the default
// settings where it has no main.INI (400 × 300), not the installation's.
TEST(InstalledRun, AStartFolderHoldingOnlyDataRunsFromThatFolder)
{
    InstalledRun installed;
    fs::create_directory_symlink(fs::path(SWIMLAB_SOURCE_DIR) / "Data", installed.root / "start/Data");
    ASSERT_EQ(installed.Run("", "--frames 5 --input input.txt --screenshot shot.png --dump-state state.txt"), 0)
        << installed.root.ReadText("start/stderr.txt");
    EXPECT_EQ(PngSize(installed.root.Read("start/shot.png")), std::make_pair(400u, 300u));
    EXPECT_TRUE(fs::exists(installed.root / "start/Log.txt"));
    EXPECT_TRUE(fs::exists(installed.root / "start/swimlab-3.save"));
    EXPECT_FALSE(fs::exists(installed.root / "home/.local"));

    // The same pixels and state as the program in a folder of Data/ alone.
    ProgramRun portable;
    fs::remove(portable.dir / "main.INI");
    portable.dir.Write("input.txt", F5_AT_TURN_3);
    ASSERT_EQ(portable.Run("--frames 5 --input input.txt --screenshot shot.png --dump-state state.txt"), 0);
    EXPECT_TRUE(installed.root.Read("start/shot.png") == portable.dir.Read("shot.png")) << "the frames differ";
    EXPECT_EQ(installed.root.Read("start/state.txt"), portable.dir.Read("state.txt"));
}

TEST(InstalledRun, AnUnwritableDataFolderLosesTheLogButNotTheRun)
{
    InstalledRun installed;
    installed.root.Write("home/.local/share", "a file where the folder should be");
    ASSERT_EQ(installed.Run("", "--frames 5 --dump-state state.txt"), 0);
    EXPECT_TRUE(fs::exists(installed.root / "start/state.txt"));
}

// With neither HOME nor the XDG variables the starting folder takes the log
// and the saves; the settings are the installation's.
TEST(InstalledRun, WithoutAnyUserFolderTheStartingFolderServes)
{
    InstalledRun installed;
    ASSERT_EQ(installed.Run("", "--frames 5 --input input.txt --screenshot shot.png", false), 0);
    EXPECT_EQ(PngSize(installed.root.Read("start/shot.png")), std::make_pair(800u, 600u));
    EXPECT_TRUE(fs::exists(installed.root / "start/Log.txt"));
    EXPECT_TRUE(fs::exists(installed.root / "start/swimlab-3.save"));
}

} // namespace
#endif
