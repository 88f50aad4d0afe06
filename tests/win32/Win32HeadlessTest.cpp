// Headless runs on Windows go through the headless backend: no window is
// made, so there are no window messages to pump.
#include "platform/AppShell.h"

#include <gtest/gtest.h>

namespace {

TEST(Win32Headless, AHeadlessRunMakesNoWindow)
{
    CAppShell shell;
    ShellOptions options;
    options.headless = true;
    options.frames = 1;
    shell.SetOptions(options);
    ASSERT_EQ(shell.Start(nullptr), S_OK);
    EXPECT_EQ(shell.Window(), nullptr);
    EXPECT_EQ(FindWindowA("SwimlabMainWindow", nullptr), nullptr);
    EXPECT_EQ(shell.RunMessageLoop(), 0);
}

} // namespace
