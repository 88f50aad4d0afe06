#include "app/InputScript.h"
#include "engine/services/Mouse.h"
#include "platform/InputFeed.h"
#include "platform/dinput8.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using Kind = InputScriptEvent::Kind;

InputScript Parsed(const std::string& text)
{
    InputScript script;
    std::string error;
    EXPECT_TRUE(ParseInputScript(text, script, error)) << error;
    return script;
}

TEST(InputScript, EachEventKindIsRead)
{
    struct Case {
        const char* line;
        long long turn;
        Kind kind;
        int index;
        bool down;
        long x, y;
    };
    const Case cases[] = {
        {"1 key 1 down", 1, Kind::KEY, 1, true, 0, 0},
        {"7 key 209 up", 7, Kind::KEY, 209, false, 0, 0},
        {"3 key 0 down", 3, Kind::KEY, 0, true, 0, 0},
        {"3 key 255 up", 3, Kind::KEY, 255, false, 0, 0},
        {"12 button 0 down", 12, Kind::BUTTON, 0, true, 0, 0},
        {"12 button 7 up", 12, Kind::BUTTON, 7, false, 0, 0},
        {"5 cursor 320 240", 5, Kind::CURSOR, 0, false, 320, 240},
        {"5 cursor -40 9000", 5, Kind::CURSOR, 0, false, -40, 9000},
        {"2 wheel 120", 2, Kind::WHEEL, 0, false, 120, 0},
        {"2 wheel -360", 2, Kind::WHEEL, 0, false, -360, 0},
        {"9 focus lost", 9, Kind::FOCUS, 0, false, 0, 0},
        {"9 focus gained", 9, Kind::FOCUS, 0, true, 0, 0},
        {"  4\tkey  57   down  ", 4, Kind::KEY, 57, true, 0, 0},
        {"4 key 57 down # Space\r", 4, Kind::KEY, 57, true, 0, 0},
        {"2147483648 wheel 1", 2147483648LL, Kind::WHEEL, 0, false, 1, 0},
        // Keys of the controls table by name: without spaces, in any case.
        {"10 key F5 down", 10, Kind::KEY, 63, true, 0, 0},
        {"12 key Esc up", 12, Kind::KEY, 1, false, 0, 0},
        {"3 key PageUp down", 3, Kind::KEY, 201, true, 0, 0},
        {"3 key pagedown down", 3, Kind::KEY, 209, true, 0, 0},
        {"3 key RIGHTCTRL down", 3, Kind::KEY, 157, true, 0, 0},
    };
    for (const Case& c : cases) {
        const InputScript script = Parsed(c.line);
        ASSERT_EQ(script.events.size(), 1u) << c.line;
        const InputScriptEvent& e = script.events[0];
        EXPECT_EQ(e.turn, c.turn) << c.line;
        EXPECT_EQ(e.kind, c.kind) << c.line;
        EXPECT_EQ(e.index, c.index) << c.line;
        EXPECT_EQ(e.down, c.down) << c.line;
        EXPECT_EQ(e.x, c.x) << c.line;
        EXPECT_EQ(e.y, c.y) << c.line;
    }
}

TEST(InputScript, CommentsAndBlankLinesAreSkippedAndEqualTurnsKeepFileOrder)
{
    const InputScript script = Parsed("# a script\n\n   \n3 key 29 down\n  # indented comment\n3 button 0 down\n"
                                      "3 button 0 up\n4 key 29 up");
    ASSERT_EQ(script.events.size(), 4u);
    EXPECT_EQ(script.events[0].kind, Kind::KEY);
    EXPECT_EQ(script.events[1].down, true);
    EXPECT_EQ(script.events[2].down, false);
    EXPECT_EQ(script.events[3].turn, 4);
    EXPECT_TRUE(Parsed("").events.empty());
    EXPECT_TRUE(Parsed("# only a comment").events.empty());
}

TEST(InputScript, MalformedLinesAreRejectedWithTheirLineNumber)
{
    struct Case {
        const char* line;
        const char* what;
    };
    const Case cases[] = {
        {"key 1 down", "the turn must be a number from 1, not 'key'"},
        {"0 key 1 down", "the turn must be a number from 1, not '0'"},
        {"-3 key 1 down", "the turn must be a number from 1, not '-3'"},
        {"+3 key 1 down", "the turn must be a number from 1, not '+3'"},
        {"3.5 key 1 down", "the turn must be a number from 1, not '3.5'"},
        {"99999999999999999999 key 1 down", "the turn must be a number from 1, not '99999999999999999999'"},
        {"3", "expected an event after the turn"},
        {"3 press 1 down", "unknown event 'press'"},
        {"3 KEY 1 down", "unknown event 'KEY'"},
        {"3 key 256 down", "key code must be 0 to 255, not '256'"},
        {"3 key -1 down", "key code must be 0 to 255, not '-1'"},
        {"3 key 0x1 down", "key code must be 0 to 255, not '0x1'"},
        {"3 key 1", "key needs a code or a name and down or up"},
        {"3 key F12 down", "unknown key 'F12': a code 0 to 255 or one of F1, Home, Space, PageUp, PageDown, Esc, "
                           "LeftCtrl, RightCtrl, P, F5, Left, Right, Tab, A"},
        {"3 key Page Up down", "unknown key 'Page': a code 0 to 255 or one of F1, Home, Space, PageUp, PageDown, Esc, "
                               "LeftCtrl, RightCtrl, P, F5, Left, Right, Tab, A"},
        {"3 key 1 pressed", "expected down or up, not 'pressed'"},
        {"3 key 1 down up", "unexpected 'up' after the event"},
        {"3 button 8 down", "button must be 0 to 7, not '8'"},
        {"3 button 1", "button needs a number and down or up"},
        {"3 button 1 Down", "expected down or up, not 'Down'"},
        {"3 cursor 10", "cursor needs x and y in pixels"},
        {"3 cursor 10 2.5", "cursor position must be two integers, not '10 2.5'"},
        {"3 cursor 3000000000 0", "cursor position must be two integers, not '3000000000 0'"},
        {"3 cursor 1 2 3", "unexpected '3' after the event"},
        {"3 wheel", "wheel needs its units"},
        {"3 wheel one", "wheel units must be an integer, not 'one'"},
        {"3 wheel 120 120", "unexpected '120' after the event"},
        {"3 focus", "expected lost or gained"},
        {"3 focus away", "expected lost or gained, not 'away'"},
        {"3 focus lost now", "unexpected 'now' after the event"},
    };
    for (const Case& c : cases) {
        InputScript script;
        std::string error;
        const std::string text = std::string("# header\n\n1 key 1 down\n") + c.line + "\n4 key 1 up\n";
        EXPECT_FALSE(ParseInputScript(text, script, error)) << c.line;
        EXPECT_EQ(error, std::string("input script line 4: ") + c.what) << c.line;
    }
}

// A bad token reaches the terminal: control bytes (a crafted script could
// clear the screen, a zero byte would cut the message) are shown escaped,
// and a huge token only by its first 40 bytes.
TEST(InputScript, BadTokensAreShownEscapedAndShort)
{
    struct Case {
        std::string line;
        std::string what;
    };
    const Case cases[] = {
        {"3 key 1 \x1b[2J\x1b[H", "expected down or up, not '\\x1B[2J\\x1B[H'"},
        {std::string("3 key 1 do\0wn", 13), "expected down or up, not 'do\\x00wn'"},
        {"3 dance\x7f\xc3\xa9", "unknown event 'dance\\x7F\\xC3\\xA9'"},
        {"3 key " + std::string(2 << 20, '7') + " down", "key code must be 0 to 255, not '" + std::string(40, '7') + "...'"},
        {"3 key 1 " + std::string(40, 'u'), "expected down or up, not '" + std::string(40, 'u') + "'"},
        {"3 key 1 " + std::string(39, 'u') + "\x01\x02", "expected down or up, not '" + std::string(39, 'u') + "\\x01...'"},
        {"\x1b" "3 key 1 down", "the turn must be a number from 1, not '\\x1B3'"},
        {"3 cursor \x07 \x08", "cursor position must be two integers, not '\\x07 \\x08'"},
    };
    for (const Case& c : cases) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.line + "\n", script, error));
        EXPECT_EQ(error, "input script line 1: " + c.what) << c.what;
    }
}

TEST(InputScript, ADecreasingTurnIsRejected)
{
    InputScript script;
    std::string error;
    EXPECT_FALSE(ParseInputScript("5 key 1 down\n5 key 1 up\n4 key 57 down\n", script, error));
    EXPECT_EQ(error, "input script line 3: turn 4 is earlier than the turn before it (5)");
    EXPECT_TRUE(script.events.empty()) << "nothing is kept from a rejected script";
}

class InputScriptApply : public testing::Test {
protected:
    void SetUp() override
    {
        feed = InputFeed{};
        feed.focused = true;
    }
    InputFeed feed;
};

TEST_F(InputScriptApply, EventsApplyOnTheirTurnInFileOrder)
{
    InputScript script = Parsed("2 key 57 down\n2 button 1 down\n2 button 1 up\n4 key 57 up\n4 wheel 120\n"
                                "4 wheel 240\n6 focus lost\n7 focus gained\n");
    ApplyInputScriptTurn(script, 1, feed);
    EXPECT_EQ(feed.keys[DIK_SPACE], 0);
    ApplyInputScriptTurn(script, 2, feed);
    EXPECT_EQ(feed.keys[DIK_SPACE], 1);
    EXPECT_EQ(feed.buttons[1], 0) << "down then up within one turn";
    ApplyInputScriptTurn(script, 3, feed);
    EXPECT_EQ(feed.keys[DIK_SPACE], 1);
    ApplyInputScriptTurn(script, 4, feed);
    EXPECT_EQ(feed.keys[DIK_SPACE], 0);
    EXPECT_EQ(feed.wheel, 360);
    ApplyInputScriptTurn(script, 6, feed);
    EXPECT_FALSE(feed.focused);
    ApplyInputScriptTurn(script, 7, feed);
    EXPECT_TRUE(feed.focused);
    EXPECT_EQ(script.next, script.events.size());
}

TEST_F(InputScriptApply, EventsOfTurnsNotCalledAreAppliedWithTheNextTurn)
{
    InputScript script = Parsed("2 key 1 down\n3 key 29 down\n9 key 57 down\n");
    ApplyInputScriptTurn(script, 5, feed);
    EXPECT_EQ(feed.keys[DIK_ESCAPE], 1);
    EXPECT_EQ(feed.keys[DIK_LCONTROL], 1);
    EXPECT_EQ(feed.keys[DIK_SPACE], 0);
}

TEST_F(InputScriptApply, MotionIsTheDifferenceOfTheCursorEventsSinceTheLastUpdate)
{
    InputScript script = Parsed("1 cursor 100 50\n1 cursor 160 40\n2 cursor 150 40\n3 cursor -20 700\n");
    ApplyInputScriptTurn(script, 1, feed);
    EXPECT_EQ(feed.cursorX, 160);
    EXPECT_EQ(feed.cursorY, 40);
    EXPECT_EQ(feed.motionX, 160) << "from the start at (0, 0)";
    EXPECT_EQ(feed.motionY, 40);
    feed.motionX = feed.motionY = 0; // the mouse read
    ApplyInputScriptTurn(script, 2, feed);
    EXPECT_EQ(feed.motionX, -10);
    EXPECT_EQ(feed.motionY, 0);
    ApplyInputScriptTurn(script, 3, feed);
    EXPECT_EQ(feed.motionX, -180) << "not read in between: the motions add up";
    EXPECT_EQ(feed.motionY, 660);
}

// The process's own feed, focused and at rest, read by a mouse made after
// it (so the mouse is acquired at once).
class InputScriptMouse : public testing::Test {
protected:
    static InputFeed& FocusedFeed()
    {
        GetInputFeed() = InputFeed{};
        GetInputFeed().focused = true;
        return GetInputFeed();
    }
    InputFeed& feed = FocusedFeed();
    CMouse mouse;
};

TEST_F(InputScriptMouse, ReplayedCursorMovesTheMouse)
{
    InputScript script = Parsed("1 cursor 30 -4\n1 wheel 120\n2 cursor 25 6\n");
    ApplyInputScriptTurn(script, 1, feed);
    mouse.Update();
    EXPECT_EQ(mouse.GetDeltaX(), 30);
    EXPECT_EQ(mouse.GetDeltaY(), -4);
    EXPECT_EQ(mouse.GetDeltaZ(), 120);
    ApplyInputScriptTurn(script, 2, feed);
    mouse.Update();
    EXPECT_EQ(mouse.GetDeltaX(), -5);
    EXPECT_EQ(mouse.GetDeltaY(), 10);
    EXPECT_EQ(mouse.GetDeltaZ(), 0);
    EXPECT_EQ(mouse.GetX(), 25);
}

TEST_F(InputScriptMouse, ADownAndUpInOneTurnIsAClick)
{
    InputScript script = Parsed("8 button 0 down\n8 button 0 up\n");
    mouse.Update();
    ApplyInputScriptTurn(script, 8, feed);
    mouse.Update();
    EXPECT_TRUE(mouse.WasPressed(0));
    mouse.Update();
    EXPECT_FALSE(mouse.IsDown(0));
}

TEST(InputScriptFile, AScriptIsLoadedFromAFileAndAMissingFileIsAnError)
{
    TempFolder folder;
    folder.Write("script.txt", "# replay\r\n10 key 1 down\r\n11 key 1 up\r\n");
    const std::string path = (folder / "script.txt").string();
    InputScript script;
    std::string error;
    ASSERT_TRUE(LoadInputScript(path.c_str(), script, error)) << error;
    ASSERT_EQ(script.events.size(), 2u);
    EXPECT_EQ(script.events[1].turn, 11);

    const std::string missing = (folder / "missing.txt").string();
    EXPECT_FALSE(LoadInputScript(missing.c_str(), script, error));
    EXPECT_EQ(error, "input script: cannot open '" + missing + "'");

    // A folder opens as an empty stream on some systems; it is no script.
    const std::string folderPath = folder.path.string();
    EXPECT_FALSE(LoadInputScript(folderPath.c_str(), script, error));
    EXPECT_EQ(error, "input script: cannot open '" + folderPath + "'");
}

// A script is capped as a save is: one of exactly the cap loads, one byte
// more is refused in one line before it is parsed.
TEST(InputScriptFile, AScriptLongerThanTheCapIsRefused)
{
    TempFolder folder;
    const std::string event = "1 key 57 down\n#";
    std::string text = event + std::string(MAX_INPUT_SCRIPT_BYTES - event.size(), 'x');
    folder.Write("cap.txt", text);
    folder.Write("over.txt", text + "x");
    InputScript script;
    std::string error;
    EXPECT_TRUE(LoadInputScript((folder / "cap.txt").string().c_str(), script, error)) << error;
    EXPECT_EQ(script.events.size(), 1u);
    const std::string over = (folder / "over.txt").string();
    EXPECT_FALSE(LoadInputScript(over.c_str(), script, error));
    EXPECT_EQ(error, "input script: '" + over + "' is larger than any script (more than 64 MB)");
}

} // namespace
