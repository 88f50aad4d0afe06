// The headless backend: no window, no events, nothing shown, messages on the
// console; and the shell uses it for every headless run.
#include "platform/AppShell.h"
#include "platform/ShellBackend.h"
#include "platform/Win32Input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(HeadlessBackend, HasNoWindowAndNoEventsButKeepsTheClientSize)
{
    const std::unique_ptr<CShellBackend> backend = CreateHeadlessBackend();
    std::string error;
    ASSERT_TRUE(backend->CreateMainWindow("title", 7, 5, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(backend->MainWindow(), nullptr);
    RECT client{};
    ASSERT_TRUE(GetMainClientRect(nullptr, &client));
    EXPECT_EQ(client.right, 7);
    EXPECT_EQ(client.bottom, 5);

    int events = 0;
    // Even a pump that would wait for an event returns at once: none comes.
    backend->PumpEvents(true, [&events](ShellEvent) { return ++events, true; });
    backend->PumpEvents(false, [&events](ShellEvent) { return ++events, true; });
    EXPECT_EQ(events, 0);
    const std::uint32_t pixel = 0xFF00FF00u;
    backend->Present(&pixel, 1, 1);
    backend->SetClassCursor(IDC_SIZEALL);
    backend->DestroyMainWindow();
}

TEST(HeadlessBackend, TellsTheConsoleWhyTheProgramStops)
{
    const std::unique_ptr<CShellBackend> backend = CreateHeadlessBackend();
    testing::internal::CaptureStderr();
    backend->ShowMessage("cannot go on");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "swimlab: cannot go on\n");
}

// A shell started headless runs with the headless backend: it has no window
// and gives itself the focus.
TEST(HeadlessBackend, IsTheBackendOfHeadlessRuns)
{
    CAppShell shell;
    ShellOptions options;
    options.headless = true;
    options.frames = 1;
    shell.SetOptions(options);
    ASSERT_EQ(shell.Start(nullptr), S_OK);
    EXPECT_EQ(shell.Window(), nullptr);
    EXPECT_NE(shell.Device(), nullptr);
    EXPECT_EQ(shell.RunMessageLoop(), 0);
}

} // namespace
