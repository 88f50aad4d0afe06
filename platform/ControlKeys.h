// The keys the program reads, one row each: the input API's key code, the
// key's name, what it asks for, when it works and its help texts. The
// world's controls, the F5 save and the pace read the keys through it;
// --help, the overlay's help line, the README's table and the input scripts'
// key names come from it; the mouse's rows follow. Plain data below every layer, so that a window
// backend can read it as well.
#pragma once

#include "platform/dinput8.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What a key asks for; two keys may ask for the same.
enum class Control : std::uint8_t {
    TOGGLE_OVERLAY,
    RESET_VIEW,
    TOGGLE_PAUSE,
    RAISE_RENDER_FREQUENCY,
    LOWER_RENDER_FREQUENCY,
    ESCAPE,        // breeding: start play now; play: send everyone back
    MODIFIER,      // held: the camera stays; with a left click in play: the goal
    TOGGLE_PACE,   // the real-time pace of play
    SAVE,
    REPLAY_PREVIOUS, // in a replay (--replay): the previous generation
    REPLAY_NEXT,     // … and the next
    SELECT_NEXT,     // select the next creature for the inspector
    REPLAY_PARENT,   // in a replay: the selected creature's first parent's generation
};
constexpr std::size_t CONTROL_COUNT = static_cast<std::size_t>(Control::REPLAY_PARENT) + 1;

// When a key does something.
enum class ControlPhase : std::uint8_t { ALWAYS, BREEDING, PLAY };

struct ControlKey {
    std::uint8_t code;         // DIK_ code
    const char* name;          // as --help and the README show it
    Control control;
    bool whileHeld;            // acts on every turn it is held, else on the turn it goes down
    ControlPhase phase;
    const char* help;          // what it does, for --help and the README
    const char* breedingHint;  // its words on the overlay's help line while breeding; null: not shown
    const char* playHint;      // the same during play
};

// The overlay's help line shows the hints in this order, two spaces apart.
inline constexpr ControlKey CONTROL_KEYS[] = {
    {DIK_F1, "F1", Control::TOGGLE_OVERLAY, false, ControlPhase::ALWAYS, "show or hide the statistics overlay",
     "F1 overlay", "F1 overlay"},
    {DIK_HOME, "Home", Control::RESET_VIEW, false, ControlPhase::ALWAYS, "reset the view: zoom 1, no pan",
     "Home reset view", "Home reset view"},
    {DIK_SPACE, "Space", Control::TOGGLE_PAUSE, false, ControlPhase::ALWAYS, "pause and resume", "Space pause",
     "Space pause"},
    // Page Up raises the render frequency: fewer steps are drawn.
    {DIK_PRIOR, "Page Up", Control::RAISE_RENDER_FREQUENCY, true, ControlPhase::BREEDING,
     "draw fewer of the simulated steps (raise the render frequency)", "PgUp/PgDn draw less/more", nullptr},
    {DIK_NEXT, "Page Down", Control::LOWER_RENDER_FREQUENCY, true, ControlPhase::BREEDING,
     "draw more of the simulated steps (lower the render frequency)", nullptr, nullptr}, // in Page Up's hint
    {DIK_ESCAPE, "Esc", Control::ESCAPE, false, ControlPhase::ALWAYS,
     "breeding: start playing at once; play: send every creature back to the centre", "Esc play now",
     "Esc reset positions"},
    {DIK_LCONTROL, "left Ctrl", Control::MODIFIER, true, ControlPhase::ALWAYS,
     "held: the view stays put; with a left click during play: place the goal under the cursor",
     nullptr, "Ctrl+click goal"},
    {DIK_RCONTROL, "right Ctrl", Control::MODIFIER, true, ControlPhase::ALWAYS, "as left Ctrl", nullptr, nullptr},
    {DIK_P, "P", Control::TOGGLE_PACE, false, ControlPhase::PLAY,
     "switch the real-time pace of play on or off (see --pace)", nullptr, "P pace"},
    {DIK_F5, "F5", Control::SAVE, false, ControlPhase::ALWAYS,
     "write a save, swimlab-<turn>.save, in the folder the program was started from", nullptr, nullptr},
    {DIK_LEFT, "Left", Control::REPLAY_PREVIOUS, false, ControlPhase::ALWAYS,
     "in a replay (--replay): replay the previous generation from its start", nullptr, nullptr},
    {DIK_RIGHT, "Right", Control::REPLAY_NEXT, false, ControlPhase::ALWAYS,
     "in a replay (--replay): replay the next generation from its start", nullptr, nullptr},
    {DIK_TAB, "Tab", Control::SELECT_NEXT, false, ControlPhase::ALWAYS,
     "select the next creature: the view follows it and a panel shows it (Home ends the selection)", nullptr,
     nullptr},
    {DIK_A, "A", Control::REPLAY_PARENT, false, ControlPhase::ALWAYS,
     "in a replay: replay the generation of the selected creature's first parent, with the parent selected", nullptr,
     nullptr},
};

// What the mouse does, for the README and the manual page; the world reads
// the buttons themselves (world/Controls.h).
struct MouseControl {
    const char* action; // "left button drag"
    ControlPhase phase;
    const char* help;
};

inline constexpr MouseControl MOUSE_CONTROLS[] = {
    {"left button drag", ControlPhase::ALWAYS, "pan the tank (not while Ctrl is held)"},
    {"wheel", ControlPhase::ALWAYS, "zoom (not while Ctrl is held)"},
    {"right button drag", ControlPhase::ALWAYS, "pick up the creature under the cursor and move it"},
    {"Ctrl + left click", ControlPhase::PLAY, "place the goal under the cursor"},
    {"middle click", ControlPhase::ALWAYS,
     "select the creature under the cursor for the inspector; on empty water: end the selection"},
};

// The key a script names: a row's name without its spaces, in any case
// ("Esc", "PageUp", "leftctrl"); null when no row has that name.
const ControlKey* FindControlKey(std::string_view scriptName);
// A row's name as a script writes it: without its spaces, each word
// capitalised ("LeftCtrl").
std::string ControlKeyScriptName(const ControlKey& key);
// "always", "breeding" or "play".
const char* ControlPhaseName(ControlPhase phase);
// The overlay's help line: the hints of the phase's keys, two spaces apart.
std::string ControlHintLine(bool playMode);
