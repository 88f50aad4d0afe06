#include "engine/services/Log.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <regex>

TEST(Log, BannerThenMessagesEachOnItsOwnLine)
{
    TempFolder dir;
    dir.Enter();
    OpenLog();
    LogPrintf("\n%d %s", 42, "app/Main.cpp");
    LogPrintf("\nAlready in memory %s : %d", "Cell", 2);
    CloseLog();
    const std::string text = dir.ReadText("Log.txt");
    const std::regex expected(
        R"(>>>>>>>>>>>> \d\d/\d\d/\d\d \d\d:\d\d:\d\d <<<<<<<<<<<<< Compiled at \d\d:\d\d:\d\d [A-Z][a-z][a-z] [ \d]\d \d{4}, swimlab \d+\.\d+\.\d+( \(git [0-9a-f]{12}(-modified)?\))?\n)"
        "\n42 app/Main.cpp\nAlready in memory Cell : 2");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST(Log, LongMessagesAreCutAt511Characters)
{
    TempFolder dir;
    dir.Enter();
    OpenLog();
    const std::size_t bannerLength = dir.ReadText("Log.txt").size();
    LogPrintf("%s", std::string(2000, 'x').c_str());
    CloseLog();
    EXPECT_EQ(dir.ReadText("Log.txt").size() - bannerLength, 511u);
}

TEST(Log, ASecondRunReplacesTheFileAndAClosedLogWritesNothing)
{
    TempFolder dir;
    dir.Enter();
    dir.Write("Log.txt", std::string(5000, '#'));
    OpenLog();
    CloseLog();
    LogPrintf("\nafter close");
    const std::string text = dir.ReadText("Log.txt");
    EXPECT_EQ(text.find('#'), std::string::npos);
    EXPECT_EQ(text.find("after close"), std::string::npos);
}
