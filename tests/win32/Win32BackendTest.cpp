// The Win32 backend: key codes and the input feed from window messages, and
// the shell's handling of a real window's messages (activation, context menu,
// minimising, closing, start failure). The window tests need a display; the
// Windows suite runs them on a virtual one.
#include "platform/AppShell.h"
#include "platform/InputFeed.h"
#include "platform/dinput8.h"
#include "platform/win32/Win32InputFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr LPARAM EXTENDED = LPARAM{1} << 24;
constexpr LPARAM KEY_RELEASED = (LPARAM{1} << 30) | (LPARAM{1} << 31);

// lParam of a key message for a scan code.
LPARAM KeyLParam(int scanCode, bool extended = false)
{
    return 1 | (static_cast<LPARAM>(scanCode) << 16) | (extended ? EXTENDED : 0);
}

TEST(Win32KeyCodes, ScanCodesBecomeTheInputApisCodes)
{
    struct Case {
        const char* key;
        WPARAM virtualKey;
        int scanCode;
        bool extended;
        int expected;
    };
    const Case cases[] = {
        {"Esc", VK_ESCAPE, 0x01, false, DIK_ESCAPE},
        {"Space", VK_SPACE, 0x39, false, DIK_SPACE},
        {"left Ctrl", VK_CONTROL, 0x1D, false, DIK_LCONTROL},
        {"right Ctrl", VK_CONTROL, 0x1D, true, DIK_RCONTROL},
        {"Page Up", VK_PRIOR, 0x49, true, DIK_PRIOR},
        {"Page Down", VK_NEXT, 0x51, true, DIK_NEXT},
        {"keypad 9 shares Page Up's scan code", VK_NUMPAD9, 0x49, false, DIK_NUMPAD9},
        {"keypad Enter", VK_RETURN, 0x1C, true, DIK_NUMPADENTER},
        {"Enter", VK_RETURN, 0x1C, false, DIK_RETURN},
        {"right Shift", VK_SHIFT, 0x36, false, DIK_RSHIFT},
        {"right Alt", VK_MENU, 0x38, true, DIK_RMENU},
        {"left arrow", VK_LEFT, 0x4B, true, DIK_LEFT},
        {"left Windows key", VK_LWIN, 0x5B, true, DIK_LWIN},
        {"F12", VK_F12, 0x58, false, DIK_F12},
        {"Pause comes with Num Lock's scan code", VK_PAUSE, 0x45, false, DIK_PAUSE},
        {"Num Lock comes extended", VK_NUMLOCK, 0x45, true, DIK_NUMLOCK},
        {"the fake shift around extended keys", VK_SHIFT, 0x2A, true, 0},
        {"a key without a scan code", 0xFF, 0x00, false, 0},
        {"Alt + Print Screen's own code", VK_SNAPSHOT, 0x54, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputKeyCodeForKeyMessage(c.virtualKey, KeyLParam(c.scanCode, c.extended)), c.expected) << c.key;
}

class Win32InputFeed : public testing::Test {
protected:
    void SetUp() override
    {
        feed.focused = true;
        MapWin32Cursor(0, 0, 0, 0);
    }
    void TearDown() override { MapWin32Cursor(0, 0, 0, 0); }
    InputFeed feed;
};

TEST_F(Win32InputFeed, KeysAreHeldFromDownToUpWhetherSystemKeysOrNot)
{
    FeedWindowMessage(feed, nullptr, WM_KEYDOWN, VK_SPACE, KeyLParam(0x39));
    FeedWindowMessage(feed, nullptr, WM_KEYDOWN, VK_NEXT, KeyLParam(0x51, true));
    FeedWindowMessage(feed, nullptr, WM_SYSKEYDOWN, VK_MENU, KeyLParam(0x38));
    EXPECT_EQ(feed.keys[DIK_SPACE], 1);
    EXPECT_EQ(feed.keys[DIK_NEXT], 1);
    EXPECT_EQ(feed.keys[DIK_NUMPAD3], 0) << "Page Down's scan code without the extended bit";
    EXPECT_EQ(feed.keys[DIK_LMENU], 1);
    FeedWindowMessage(feed, nullptr, WM_KEYUP, VK_SPACE, KeyLParam(0x39) | KEY_RELEASED);
    FeedWindowMessage(feed, nullptr, WM_SYSKEYUP, VK_MENU, KeyLParam(0x38) | KEY_RELEASED);
    EXPECT_EQ(feed.keys[DIK_SPACE], 0);
    EXPECT_EQ(feed.keys[DIK_LMENU], 0);
    EXPECT_EQ(feed.keys[DIK_NEXT], 1);
}

TEST_F(Win32InputFeed, ButtonsAndWheelAreRecordedWithTheCursorOfTheMessage)
{
    struct Case {
        UINT down, up;
        WPARAM wParam;
        int button;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, 0, 0},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, 0, 1},
        {WM_MBUTTONDOWN, WM_MBUTTONUP, 0, 2},
        {WM_XBUTTONDOWN, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), 3},
        {WM_XBUTTONDOWN, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), 4},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(FeedWindowMessage(feed, nullptr, c.down, c.wParam, MAKELPARAM(12, 34)));
        EXPECT_EQ(feed.buttons[c.button], 1) << c.button;
        EXPECT_EQ(feed.cursorX, 12);
        EXPECT_EQ(feed.cursorY, 34);
        EXPECT_TRUE(FeedWindowMessage(feed, nullptr, c.up, c.wParam, MAKELPARAM(56, 78)));
        EXPECT_EQ(feed.buttons[c.button], 0) << c.button;
        EXPECT_EQ(feed.cursorX, 56);
    }
    FeedWindowMessage(feed, nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, 2 * WHEEL_DELTA), 0);
    FeedWindowMessage(feed, nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(feed.wheel, WHEEL_DELTA);
}

// Frames scaled into a client area of another size: the cursor comes in back-buffer pixels.
TEST_F(Win32InputFeed, TheCursorOverAScaledClientAreaIsInBackBufferPixels)
{
    MapWin32Cursor(320, 200, 320, 200);
    FeedWindowMessage(feed, nullptr, WM_LBUTTONDOWN, 0, MAKELPARAM(12, 34));
    EXPECT_EQ(feed.cursorX, 12);
    EXPECT_EQ(feed.cursorY, 34);
    // 640 x 400 between bars of 50 above and below.
    EXPECT_TRUE(FeedWindowMessage(feed, nullptr, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 500)));
    FeedWindowMessage(feed, nullptr, WM_LBUTTONUP, 0, MAKELPARAM(100, 150));
    EXPECT_EQ(feed.cursorX, 50);
    EXPECT_EQ(feed.cursorY, 50);
    FeedWindowMessage(feed, nullptr, WM_SIZE, SIZE_MINIMIZED, 0); // keeps the size it had
    FeedWindowMessage(feed, nullptr, WM_LBUTTONDOWN, 0, MAKELPARAM(638, 20));
    EXPECT_EQ(feed.cursorX, 319);
    EXPECT_EQ(feed.cursorY, -15);
    FeedWindowMessage(feed, nullptr, WM_LBUTTONUP, 0, MAKELPARAM(638, 20));
}

TEST_F(Win32InputFeed, LosingTheFocusReleasesEveryKey)
{
    FeedWindowMessage(feed, nullptr, WM_KEYDOWN, VK_CONTROL, KeyLParam(0x1D));
    FeedWindowMessage(feed, nullptr, WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(feed.focused);
    EXPECT_EQ(feed.keys[DIK_LCONTROL], 0);
    FeedWindowMessage(feed, nullptr, WM_SETFOCUS, 0, 0);
    EXPECT_TRUE(feed.focused);
    EXPECT_FALSE(FeedWindowMessage(feed, nullptr, WM_PAINT, 0, 0));
}

constexpr const char* TEST_TITLE = "Swimlab window test";

// A shell application that records which operations ran and which messages
// the shell handed it, and runs its own steps on given turns.
class CRecordingApp : public CAppShell {
public:
    CRecordingApp()
    {
        std::snprintf(windowTitle, sizeof windowTitle, "%s", TEST_TITLE);
        clientWidth = 320;
        clientHeight = 200;
        ShellOptions options;
        SetOptions(options);
        SetTurnHook([this](long long turn) {
            if (turnHook)
                turnHook(turn);
        });
    }

    HRESULT InitApp() override
    {
        calls.push_back("InitApp");
        windowAtInit = Window();
        return initResult;
    }
    HRESULT CreateDeviceObjects() override { return Record("CreateDeviceObjects"); }
    HRESULT RestoreDeviceState() override { return Record("RestoreDeviceState"); }
    HRESULT ReleaseDeviceState() override { return Record("ReleaseDeviceState"); }
    HRESULT DestroyDeviceObjects() override { return Record("DestroyDeviceObjects"); }
    HRESULT ShutdownApp() override { return Record("ShutdownApp"); }
    HRESULT RunFrame() override
    {
        ++frames;
        return S_OK;
    }
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back(message == WM_ACTIVATE ? (wParam != WA_INACTIVE ? "activate" : "deactivate")
                           : message == WM_CONTEXTMENU ? "context menu"
                           : message == WM_CLOSE       ? "close"
                                                       : "other");
        if (message == WM_CLOSE)
            calls.push_back("close message");
        if (message == WM_CONTEXTMENU)
            return 0;
        return CAppShell::HandleMessage(window, message, wParam, lParam);
    }

    // Starts with a window; fails the test when there is no display for one.
    void StartWindowed()
    {
        ASSERT_TRUE(SUCCEEDED(Start(nullptr))) << StartError() << " (the window tests need a display)";
        ASSERT_NE(Window(), nullptr);
    }

    std::vector<std::string> calls;
    std::vector<std::string> messages;
    std::function<void(long long)> turnHook;
    HRESULT initResult = S_OK;
    HWND windowAtInit = nullptr;
    long frames = 0;

private:
    HRESULT Record(const char* name)
    {
        calls.push_back(name);
        return S_OK;
    }
};

TEST(Win32Window, ClientAreaIsTheConfiguredSizeAndTheWindowCanBeResized)
{
    CRecordingApp app;
    app.StartWindowed();
    const HWND window = app.Window();
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right - client.left, 320);
    EXPECT_EQ(client.bottom - client.top, 200);
    const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    EXPECT_NE(style & WS_CAPTION, 0);
    EXPECT_NE(style & WS_SYSMENU, 0);
    EXPECT_NE(style & WS_MINIMIZEBOX, 0);
    EXPECT_NE(style & WS_THICKFRAME, 0);
    EXPECT_NE(style & WS_MAXIMIZEBOX, 0);
    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, TEST_TITLE);

    SetWindowClassCursor(window, IDC_SIZEALL);
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR)), LoadCursorA(nullptr, IDC_SIZEALL));

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.RunMessageLoop(), 0);
}

TEST(Win32Window, ActivationAndContextMenuReachTheApplicationAndNoMenuOpens)
{
    CRecordingApp app;
    app.StartWindowed();
    const HWND window = app.Window();
    LRESULT contextMenuResult = -1;
    std::atomic<bool> menuOpened{false};
    // Should a menu ever open, in any of the turns, a watcher closes it so
    // that the test fails instead of hanging.
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done) {
            if (HWND menu = FindWindowA("#32768", nullptr); menu && IsWindowVisible(menu)) {
                menuOpened = true;
                PostMessageA(window, WM_CANCELMODE, 0, 0);
                SendMessageA(window, WM_CANCELMODE, 0, 0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    app.turnHook = [&](long long turn) {
        if (turn == 1) {
            app.messages.clear();
            SendMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
            SendMessageA(window, WM_ACTIVATE, WA_CLICKACTIVE, 0);
        } else if (turn == 2) {
            // On the caption the system would open the window menu.
            RECT frame;
            GetWindowRect(window, &frame);
            const LPARAM onCaption = MAKELPARAM(frame.left + 40, frame.top + GetSystemMetrics(SM_CYCAPTION) / 2);
            contextMenuResult = SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), onCaption);
        } else if (turn == 3) {
            // Releasing the right button over the window is what makes the system ask for a menu.
            SendMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
            SendMessageA(window, WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
        } else if (turn == 4) {
            PostMessageA(window, WM_CLOSE, 0, 0);
        }
    };
    EXPECT_EQ(app.RunMessageLoop(), 0);
    done = true;
    watcher.join();
    EXPECT_EQ(contextMenuResult, 0);
    EXPECT_FALSE(menuOpened);
    // Windows of tests running beside this one may take the real activation
    // meanwhile, so only the messages this test caused are looked for, in order.
    const std::vector<std::string> expected = {"deactivate", "activate", "context menu", "context menu", "close"};
    std::size_t found = 0;
    for (const std::string& message : app.messages)
        if (found < expected.size() && message == expected[found])
            ++found;
    EXPECT_EQ(found, expected.size()) << testing::PrintToString(app.messages);
    EXPECT_EQ(std::count(app.messages.begin(), app.messages.end(), "context menu"), 2);
}

TEST(Win32Window, CloseRunsTheShutDownInOrderAndDestroysTheWindow)
{
    CRecordingApp app;
    app.StartWindowed();
    const HWND window = app.Window();
    app.turnHook = [&](long long turn) {
        if (turn == 2) // as the caption's close button does
            SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    EXPECT_EQ(app.RunMessageLoop(), 0);
    const std::vector<std::string> expected = {"InitApp",           "CreateDeviceObjects",  "RestoreDeviceState",
                                               "close message",     "ReleaseDeviceState",   "DestroyDeviceObjects",
                                               "ShutdownApp"};
    EXPECT_EQ(app.calls, expected);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app.frames, 2);
}

// Counts frames at the ticks of a timer: ticks keep coming while the window is
// minimised, frames must not.
struct MinimiseProbe {
    CRecordingApp* app = nullptr;
    int ticks = 0;
    long framesAtTick1 = 0, framesAtTick3 = 0, framesAtTick5 = 0;
};
MinimiseProbe minimiseProbe;

void CALLBACK MinimiseProbeTick(HWND window, UINT, UINT_PTR, DWORD)
{
    MinimiseProbe& probe = minimiseProbe;
    ++probe.ticks;
    if (probe.ticks == 1) {
        probe.framesAtTick1 = probe.app->frames;
    } else if (probe.ticks == 3) {
        probe.framesAtTick3 = probe.app->frames;
        ShowWindow(window, SW_RESTORE);
    } else if (probe.ticks == 5) {
        probe.framesAtTick5 = probe.app->frames;
        KillTimer(window, 1);
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
}

TEST(Win32Window, NoFrameRunsWhileMinimisedAndFramesRunAgainWhenRestored)
{
    CRecordingApp app;
    app.StartWindowed();
    const HWND window = app.Window();
    minimiseProbe = MinimiseProbe{&app};
    app.turnHook = [&](long long turn) {
        if (turn != 3)
            return;
        ShowWindow(window, SW_MINIMIZE);
        SetTimer(window, 1, 100, MinimiseProbeTick);
    };
    EXPECT_EQ(app.RunMessageLoop(), 0);
    EXPECT_EQ(minimiseProbe.ticks, 5);
    EXPECT_GE(minimiseProbe.framesAtTick1, 3);
    EXPECT_EQ(minimiseProbe.framesAtTick3, minimiseProbe.framesAtTick1);
    EXPECT_GT(minimiseProbe.framesAtTick5, minimiseProbe.framesAtTick3);
}

TEST(Win32Window, StartFailureShowsAMessageBoxCaptionedWithTheTitleAndCleansUp)
{
    CRecordingApp app;
    app.initResult = E_FAIL;
    std::atomic<bool> done{false};
    std::atomic<bool> boxShown{false};
    std::thread answerer([&] {
        while (!done) {
            if (HWND box = FindWindowA("#32770", TEST_TITLE)) {
                boxShown = true;
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const HRESULT hr = app.Start(nullptr);
    done = true;
    answerer.join();
    EXPECT_TRUE(FAILED(hr));
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(app.StartError(), "the application could not initialise");
    ASSERT_NE(app.windowAtInit, nullptr) << "the window tests need a display";
    EXPECT_FALSE(IsWindow(app.windowAtInit));
    const std::vector<std::string> expected = {"InitApp", "ShutdownApp"};
    EXPECT_EQ(app.calls, expected);
}

} // namespace
