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
    EXPECT_EQ(backend->RefreshRate(), 0);
    backend->SetClassCursor(IDC_SIZEALL);
    backend->DestroyMainWindow();
}

// Presenting keeps the frame for the screenshot and gives back the
// allocation of the one before, so frames move without a copy.
TEST(HeadlessBackend, KeepsTheNewestFrameAndGivesBackTheOneBefore)
{
    const std::unique_ptr<CShellBackend> backend = CreateHeadlessBackend();
    int seen = 0;
    backend->UseLastPresented([&seen](const ShellFrame&) { ++seen; });
    EXPECT_EQ(seen, 0); // nothing presented yet

    ShellFrame first{std::make_unique<std::uint32_t[]>(2), 2, 1, 1};
    first.pixels[0] = 0xFF00FF00u;
    const std::uint32_t* firstAllocation = first.pixels.get();
    backend->Present(first);
    EXPECT_EQ(first.pixels, nullptr); // none to give back yet

    ShellFrame second{std::make_unique<std::uint32_t[]>(2), 2, 1, 1};
    second.pixels[0] = 0xFF0000FFu;
    backend->Present(second);
    EXPECT_EQ(second.pixels.get(), firstAllocation);
    backend->UseLastPresented([&seen](const ShellFrame& frame) {
        ++seen;
        EXPECT_EQ(frame.pixels[0], 0xFF0000FFu);
        EXPECT_EQ(frame.width, 1);
    });
    EXPECT_EQ(seen, 1);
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
