// tools/sweep: one headless run per seed through GNU parallel, each writing
// its statistics, merged with a seed column.
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

TEST(Sweep, FourSeedsOfTwoGenerationsGiveEightRowsWithTheirSeeds)
{
    TempFolder dir;
    const std::string command = "SWIMLAB='" SWIMLAB_BINARY "' '" SWIMLAB_SOURCE_DIR "/tools/sweep' --seeds 3-6 "
                                "--generations 2 --jobs 4 --out '" + (dir / "out").string() + "' >'" +
                                (dir / "stdout.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.Read("stdout.txt");

    const std::vector<std::string> all = Lines(dir.Read("out/all.csv"));
    ASSERT_EQ(all.size(), 9u) << dir.Read("out/all.csv");
    const std::vector<std::string> three = Lines(dir.Read("out/seed-3.csv"));
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(all[0], "seed," + three[0]);
    EXPECT_EQ(all[1], "3," + three[1]);
    EXPECT_EQ(all[2], "3," + three[2]);
    EXPECT_EQ(all[7].rfind("6,1,", 0), 0u) << all[7];
    EXPECT_EQ(all[8].rfind("6,2,", 0), 0u) << all[8];

    const std::string report = dir.Read("stdout.txt");
    for (int seed = 3; seed <= 6; ++seed)
        EXPECT_NE(report.find("seed " + std::to_string(seed) + ": generation 2, "), std::string::npos) << report;
}

TEST(Sweep, BadArgumentsStopWithStatusTwo)
{
    const char* bad[] = {"--seeds 5-3 --out x", "--seeds a-b --out x", "--seeds 1-2", "--seeds 1-2 --out x --generations 0",
                         "--seeds 1-2 --out x --jobs 0", "--bogus"};
    for (const char* arguments : bad) {
        TempFolder dir;
        const std::string command = "cd '" + dir.path.string() + "' && SWIMLAB=/bin/false '" SWIMLAB_SOURCE_DIR
                                    "/tools/sweep' " + arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << arguments;
    }
}

} // namespace
