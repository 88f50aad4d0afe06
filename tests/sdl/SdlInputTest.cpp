// The SDL backend's key codes.
#include "platform/dinput8.h"
#include "platform/sdl/SdlInput.h"

#include <gtest/gtest.h>

namespace {

TEST(SdlKeyCodeTest, ScancodesMapToTheInputApiKeyCodes)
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

} // namespace
