#include "app/InputScript.h"

#include "app/MainApp.h"
#include "engine/services/MainWindow.h"
#include "engine/services/Printable.h"
#include "platform/ControlKeys.h"
#include "platform/InputFeed.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr int KEY_CODE_COUNT = 256;
constexpr int BUTTON_COUNT = 8;
constexpr std::size_t READ_CHUNK_BYTES = 65536;

// A whole token as a decimal integer within low … high.
bool ParseInteger(const std::string& token, long long low, long long high, long long& value)
{
    // Plain digits with an optional minus: strtoll alone would also take
    // leading blanks and a plus sign.
    if (token.empty() || token[0] == '+')
        return false;
    const char* begin = token.c_str();
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(begin, &end, 10);
    if (errno == ERANGE || end != begin + token.size() || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

bool ParseDownUp(const std::string& token, bool& down)
{
    if (token == "down" || token == "up") {
        down = token == "down";
        return true;
    }
    return false;
}

// A key code 0 … 255, or the name of a key of the controls table.
bool ParseKey(const std::string& token, long long& code, std::string& what)
{
    const bool number = !token.empty() && (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-');
    if (number && ParseInteger(token, 0, KEY_CODE_COUNT - 1, code))
        return true;
    if (number) {
        what = "key code must be 0 to 255, not '" + PrintableExcerpt(token) + "'";
        return false;
    }
    if (const ControlKey* key = FindControlKey(token)) {
        code = key->code;
        return true;
    }
    std::string names;
    for (const ControlKey& key : CONTROL_KEYS)
        names += (names.empty() ? "" : ", ") + ControlKeyScriptName(key);
    what = "unknown key '" + PrintableExcerpt(token) + "': a code 0 to 255 or one of " + names;
    return false;
}

std::vector<std::string> Tokens(const std::string& line)
{
    const std::string text = line.substr(0, line.find('#'));
    std::istringstream words(text);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;)
        tokens.push_back(word);
    return tokens;
}

// Parses the event of one line (without the turn); false with the reason.
bool ParseEvent(const std::vector<std::string>& tokens, InputScriptEvent& event, std::string& what)
{
    const std::string& kind = tokens[1];
    const std::size_t argumentCount = tokens.size() - 2;
    auto argument = [&](std::size_t i) -> const std::string& { return tokens[2 + i]; };
    long long value = 0;

    if (kind == "key" || kind == "button") {
        const bool isKey = kind == "key";
        if (argumentCount < 2) {
            what = isKey ? "key needs a code or a name and down or up" : "button needs a number and down or up";
            return false;
        }
        if (isKey && !ParseKey(argument(0), value, what))
            return false;
        if (!isKey && !ParseInteger(argument(0), 0, BUTTON_COUNT - 1, value)) {
            what = "button must be 0 to 7, not '" + PrintableExcerpt(argument(0)) + "'";
            return false;
        }
        if (!ParseDownUp(argument(1), event.down)) {
            what = "expected down or up, not '" + PrintableExcerpt(argument(1)) + "'";
            return false;
        }
        event.kind = isKey ? InputScriptEvent::Kind::KEY : InputScriptEvent::Kind::BUTTON;
        event.index = static_cast<int>(value);
    } else if (kind == "cursor") {
        if (argumentCount < 2) {
            what = "cursor needs x and y in pixels";
            return false;
        }
        long long x = 0, y = 0;
        if (!ParseInteger(argument(0), INT_MIN, INT_MAX, x) || !ParseInteger(argument(1), INT_MIN, INT_MAX, y)) {
            what = "cursor position must be two integers, not '" + PrintableExcerpt(argument(0)) + " " +
                   PrintableExcerpt(argument(1)) + "'";
            return false;
        }
        event.kind = InputScriptEvent::Kind::CURSOR;
        event.x = static_cast<long>(x);
        event.y = static_cast<long>(y);
    } else if (kind == "wheel") {
        if (argumentCount < 1) {
            what = "wheel needs its units";
            return false;
        }
        if (!ParseInteger(argument(0), INT_MIN, INT_MAX, value)) {
            what = "wheel units must be an integer, not '" + PrintableExcerpt(argument(0)) + "'";
            return false;
        }
        event.kind = InputScriptEvent::Kind::WHEEL;
        event.x = static_cast<long>(value);
    } else if (kind == "focus") {
        if (argumentCount < 1 || (argument(0) != "lost" && argument(0) != "gained")) {
            what = "expected lost or gained" +
                   (argumentCount < 1 ? std::string() : ", not '" + PrintableExcerpt(argument(0)) + "'");
            return false;
        }
        event.kind = InputScriptEvent::Kind::FOCUS;
        event.down = argument(0) == "gained";
    } else {
        what = "unknown event '" + PrintableExcerpt(kind) + "'";
        return false;
    }

    const std::size_t used = event.kind == InputScriptEvent::Kind::WHEEL || event.kind == InputScriptEvent::Kind::FOCUS ? 1 : 2;
    if (argumentCount > used) {
        what = "unexpected '" + PrintableExcerpt(argument(used)) + "' after the event";
        return false;
    }
    return true;
}

void TellActivation(bool active)
{
    if (CMainApp* app = GetMainApp())
        app->HandleMessage(GetMainWindow(), WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
}

} // namespace

bool ParseInputScript(const std::string& text, InputScript& out, std::string& error)
{
    InputScript script;
    std::istringstream lines(text);
    long lineNumber = 0;
    long long lastTurn = 1;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        const std::vector<std::string> tokens = Tokens(line);
        if (tokens.empty())
            continue;

        std::string what;
        InputScriptEvent event;
        long long turn = 0;
        if (!ParseInteger(tokens[0], 1, LLONG_MAX, turn))
            what = "the turn must be a number from 1, not '" + PrintableExcerpt(tokens[0]) + "'";
        else if (turn < lastTurn)
            what = "turn " + PrintableExcerpt(tokens[0]) + " is earlier than the turn before it (" +
                   std::to_string(lastTurn) + ")";
        else if (tokens.size() < 2)
            what = "expected an event after the turn";
        else
            ParseEvent(tokens, event, what);
        if (!what.empty()) {
            error = "input script line " + std::to_string(lineNumber) + ": " + what;
            return false;
        }
        event.turn = turn;
        lastTurn = event.turn;
        script.events.push_back(event);
    }
    out = std::move(script);
    return true;
}

bool LoadInputScript(const char* path, InputScript& out, std::string& error)
{
    // A folder opens as a stream that reads nothing; it is no script.
    std::error_code ignored;
    std::ifstream file(path, std::ios::binary);
    if (!file || std::filesystem::is_directory(path, ignored)) {
        error = std::string("input script: cannot open '") + path + "'";
        return false;
    }
    // Read until past the cap at most: a script that long is refused unparsed.
    std::string text;
    char chunk[READ_CHUNK_BYTES];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(file.gcount()));
        if (text.size() > MAX_INPUT_SCRIPT_BYTES) {
            error = std::string("input script: '") + path + "' is larger than any script (more than " +
                    std::to_string(MAX_INPUT_SCRIPT_BYTES >> 20) + " MB)";
            return false;
        }
    }
    return ParseInputScript(text, out, error);
}

void ApplyInputScriptTurn(InputScript& script, long long turn, InputFeed& feed)
{
    for (; script.next < script.events.size() && script.events[script.next].turn <= turn; ++script.next) {
        const InputScriptEvent& event = script.events[script.next];
        switch (event.kind) {
        case InputScriptEvent::Kind::KEY: FeedKey(feed, event.index, event.down); break;
        case InputScriptEvent::Kind::BUTTON: FeedButton(feed, event.index, event.down); break;
        case InputScriptEvent::Kind::CURSOR:
            feed.motionX += event.x - feed.cursorX;
            feed.motionY += event.y - feed.cursorY;
            feed.cursorX = static_cast<int>(event.x);
            feed.cursorY = static_cast<int>(event.y);
            break;
        case InputScriptEvent::Kind::WHEEL: feed.wheel += event.x; break;
        case InputScriptEvent::Kind::FOCUS:
            feed.focused = event.down;
            TellActivation(event.down);
            break;
        }
    }
}
