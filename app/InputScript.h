// Replayed user input: a text file of timed key, button, cursor, wheel and
// focus events, applied to the input feed at the start of the loop turns
// they name, on top of whatever the window itself reports. The file format
// is described once, in README.md ("Input scripts").
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct InputFeed;

// Far above any real script, as a save's own cap; a longer file is refused
// before it is parsed.
constexpr std::size_t MAX_INPUT_SCRIPT_BYTES = std::size_t{64} << 20;

struct InputScriptEvent {
    enum class Kind { KEY, BUTTON, CURSOR, WHEEL, FOCUS };

    long long turn = 0; // the same range on every platform
    Kind kind = Kind::KEY;
    int index = 0;     // key code or button
    bool down = false; // key or button down; focus gained
    long x = 0, y = 0; // cursor pixels; x also the wheel units
};

struct InputScript {
    std::vector<InputScriptEvent> events;
    std::size_t next = 0; // first event not applied yet
};

// Reads a script. On failure returns false with a one-line reason in error,
// "input script line N: <what>" for a bad line or a turn that decreases.
bool LoadInputScript(const char* path, InputScript& out, std::string& error);
// The same for a script held in memory.
bool ParseInputScript(const std::string& text, InputScript& out, std::string& error);

// Applies every event due by this turn to feed, in file order. The mouse's
// motion for the turn is the pixel difference of the cursor events applied
// since the previous update. A focus event is also told to the application
// as its window's activation or deactivation.
void ApplyInputScriptTurn(InputScript& script, long long turn, InputFeed& feed);
