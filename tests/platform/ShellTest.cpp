// The shell's start-up and close order, and its one clean-up of a failed start.
#include "platform/AppShell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the operations the shell calls; fails the one named.
class RecordingShell final : public CAppShell {
public:
    explicit RecordingShell(std::string failing = "") : failing(std::move(failing))
    {
        ShellOptions options;
        options.headless = true;
        options.frames = 1;
        SetOptions(options);
    }

    HRESULT InitApp() override { return Note("InitApp"); }
    HRESULT CreateDeviceObjects() override { return Note("CreateDeviceObjects"); }
    HRESULT RestoreDeviceState() override { return Note("RestoreDeviceState"); }
    HRESULT RunFrame() override { return Note("RunFrame"); }
    HRESULT ReleaseDeviceState() override { return Note("ReleaseDeviceState"); }
    HRESULT DestroyDeviceObjects() override { return Note("DestroyDeviceObjects"); }
    HRESULT ShutdownApp() override { return Note("ShutdownApp"); }

    std::vector<std::string> calls;

private:
    HRESULT Note(const char* operation)
    {
        calls.emplace_back(operation);
        return failing == operation ? E_FAIL : S_OK;
    }
    std::string failing;
};

using Calls = std::vector<std::string>;

TEST(Shell, RunsTheOperationsInTheirOrderAndClosesAfterTheLastFrame)
{
    RecordingShell shell;
    ASSERT_EQ(shell.Start(nullptr), S_OK);
    EXPECT_EQ(shell.Window(), nullptr); // headless: no window system, so no window
    EXPECT_NE(shell.Device(), nullptr);
    EXPECT_EQ(shell.RunMessageLoop(), 0);
    EXPECT_EQ(shell.calls, (Calls{"InitApp", "CreateDeviceObjects", "RestoreDeviceState", "RunFrame",
                                  "ReleaseDeviceState", "DestroyDeviceObjects", "ShutdownApp"}));
    EXPECT_EQ(shell.Window(), nullptr);
    EXPECT_EQ(shell.Device(), nullptr);
}

TEST(Shell, AFailedStartUndoesWhatItDidAndLeavesNothingRunning)
{
    const struct {
        const char* failing;
        Calls calls;
        const char* error;
    } cases[] = {
        {"InitApp", {"InitApp", "ShutdownApp"}, "the application could not initialise"},
        {"CreateDeviceObjects",
         {"InitApp", "CreateDeviceObjects", "ReleaseDeviceState", "DestroyDeviceObjects", "ShutdownApp"},
         "the device objects could not be created"},
        {"RestoreDeviceState",
         {"InitApp", "CreateDeviceObjects", "RestoreDeviceState", "ReleaseDeviceState", "DestroyDeviceObjects",
          "ShutdownApp"},
         "the device objects could not be created"},
    };
    for (const auto& c : cases) {
        RecordingShell shell(c.failing);
        EXPECT_EQ(shell.Start(nullptr), E_FAIL) << c.failing;
        EXPECT_EQ(shell.calls, c.calls) << c.failing;
        EXPECT_EQ(shell.StartError(), c.error);
        EXPECT_EQ(shell.Window(), nullptr) << c.failing;
        EXPECT_EQ(shell.Device(), nullptr) << c.failing;
    }
}

} // namespace
