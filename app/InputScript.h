// Replayed user input: a text file of timed key, button, cursor, wheel and
// focus events, applied to the input feed at the start of the loop turns
// they name, on top of whatever the window itself reports.
//
//     # comment; blank lines ignored
//     <turn> key <code> down|up        key code 0 … 255
//     <turn> button <0-7> down|up      0 left, 1 right
//     <turn> cursor <x> <y>            client pixels, may lie outside the window
//     <turn> wheel <units>             120 = one notch forward
//     <turn> focus lost|gained
//
// <turn> is the 1-based loop turn before whose device update the event takes
// effect; events of one turn apply in file order; turns never decrease.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct InputFeed;

struct InputScriptEvent {
    enum class Kind { key, button, cursor, wheel, focus };

    long long turn = 0; // the same range on every platform
    Kind kind = Kind::key;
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
