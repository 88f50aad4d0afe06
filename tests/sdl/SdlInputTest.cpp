// The SDL backend's key codes and buttons.
#include "platform/InputFeed.h"
#include "platform/dinput8.h"
#include "platform/sdl/SdlInput.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

TEST(SdlKeyCode, ScancodesMapToTheInputApiKeyCodes)
{
    // SDL scancodes are USB keyboard usages.
    const struct {
        int scancode;
        int code;
    } cases[] = {
        {41, DIK_ESCAPE},       // Esc
        {44, DIK_SPACE},        // Space
        {224, DIK_LCONTROL},    // left Ctrl
        {75, DIK_PRIOR},        // Page Up
        {78, DIK_NEXT},         // Page Down
        {4, DIK_A},             // A
        {39, DIK_0},            // 0
        {228, DIK_RCONTROL},    // right Ctrl
        {88, DIK_NUMPADENTER},  // keypad Enter
        {79, DIK_RIGHT},        // right arrow
        {69, DIK_F12},          // F12
        {0, 0},                // unknown
        {-1, 0},
        {100000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InputKeyCodeForScancode(c.scancode), c.code) << c.scancode;
}

// Every key of the controls table, pressed in a window, reaches the program
// as the code the table gives (docs/controls.md) and lets go again.
TEST(SdlKeyCode, TheControlsKeysReachTheProgramAsTheirCodes)
{
    const struct {
        const char* name;
        SDL_Scancode scancode;
        int code;
    } keys[] = {
        {"F1", SDL_SCANCODE_F1, 59},          {"Home", SDL_SCANCODE_HOME, 199},
        {"Space", SDL_SCANCODE_SPACE, 57},    {"Page Up", SDL_SCANCODE_PAGEUP, 201},
        {"Page Down", SDL_SCANCODE_PAGEDOWN, 209}, {"Esc", SDL_SCANCODE_ESCAPE, 1},
        {"left Ctrl", SDL_SCANCODE_LCTRL, 29}, {"right Ctrl", SDL_SCANCODE_RCTRL, 157},
        {"P", SDL_SCANCODE_P, 25},            {"F5", SDL_SCANCODE_F5, 63},
        {"Left", SDL_SCANCODE_LEFT, 203},     {"Right", SDL_SCANCODE_RIGHT, 205},
        {"Tab", SDL_SCANCODE_TAB, 15},        {"A", SDL_SCANCODE_A, 30},
    };
    InputFeed& feed = GetInputFeed();
    for (const auto& k : keys) {
        feed = InputFeed{};
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.scancode = k.scancode;
        FeedSdlEvent(event);
        EXPECT_EQ(std::count(std::begin(feed.keys), std::end(feed.keys), 1), 1) << k.name;
        EXPECT_EQ(feed.keys[k.code], 1) << k.name;
        EXPECT_EQ(feed.keysWentDown[k.code], 1) << k.name;
        event.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        FeedSdlEvent(event);
        EXPECT_EQ(feed.keys[k.code], 0) << k.name;
    }
    feed = InputFeed{};
}

// SDL numbers the buttons left 1, middle 2, right 3, then the extra ones; the
// program reads left 0, right 1 (the creature drag), middle 2 (the
// inspector's pick), then the extra ones. A button goes down where the
// cursor is.
TEST(SdlButton, ButtonsReachTheProgramAsItsIndicesWithTheCursor)
{
    const struct {
        const char* name;
        Uint8 button;
        int index; // -1: not the program's
    } buttons[] = {
        {"left", SDL_BUTTON_LEFT, 0}, {"middle", SDL_BUTTON_MIDDLE, 2}, {"right", SDL_BUTTON_RIGHT, 1},
        {"X1", SDL_BUTTON_X1, 3},     {"X2", SDL_BUTTON_X2, 4},         {"6", 6, 5},
        {"8", 8, 7},                  {"0", 0, -1},                     {"9", 9, -1},
    };
    MapSdlCursor(800, 600, 800, 600);
    InputFeed& feed = GetInputFeed();
    for (const auto& b : buttons) {
        feed = InputFeed{};
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = b.button;
        event.button.state = SDL_PRESSED;
        event.button.x = 123;
        event.button.y = 45;
        FeedSdlEvent(event);
        EXPECT_EQ(std::count(std::begin(feed.buttons), std::end(feed.buttons), 1), b.index >= 0 ? 1 : 0) << b.name;
        if (b.index >= 0) {
            EXPECT_EQ(feed.buttons[b.index], 1) << b.name;
            EXPECT_EQ(feed.buttonsWentDown[b.index], 1) << b.name;
        }
        EXPECT_EQ(feed.cursorX, 123) << b.name;
        EXPECT_EQ(feed.cursorY, 45) << b.name;
        event.type = SDL_MOUSEBUTTONUP;
        event.button.state = SDL_RELEASED;
        FeedSdlEvent(event);
        EXPECT_EQ(std::count(std::begin(feed.buttons), std::end(feed.buttons), 1), 0) << b.name;
    }
    feed = InputFeed{};
}

} // namespace
