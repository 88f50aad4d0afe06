#include "platform/win32/Win32InputFeed.h"

#include "platform/Letterbox.h"
#include "platform/dinput8.h"

#include <windowsx.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

constexpr LPARAM SCAN_CODE_SHIFT = 16;
constexpr LPARAM SCAN_CODE_MASK = 0xFF;
constexpr LPARAM EXTENDED_KEY_BIT = LPARAM{1} << 24;
constexpr std::uint8_t EXTENDED_CODE = 0x80;

// Every key code the input API names; anything else a message carries is
// dropped.
constexpr std::uint8_t NAMED_KEY_CODES[] = {
    DIK_ESCAPE, DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9, DIK_0, DIK_MINUS, DIK_EQUALS,
    DIK_BACK, DIK_TAB, DIK_Q, DIK_W, DIK_E, DIK_R, DIK_T, DIK_Y, DIK_U, DIK_I, DIK_O, DIK_P, DIK_LBRACKET,
    DIK_RBRACKET, DIK_RETURN, DIK_LCONTROL, DIK_A, DIK_S, DIK_D, DIK_F, DIK_G, DIK_H, DIK_J, DIK_K, DIK_L,
    DIK_SEMICOLON, DIK_APOSTROPHE, DIK_GRAVE, DIK_LSHIFT, DIK_BACKSLASH, DIK_Z, DIK_X, DIK_C, DIK_V, DIK_B,
    DIK_N, DIK_M, DIK_COMMA, DIK_PERIOD, DIK_SLASH, DIK_RSHIFT, DIK_MULTIPLY, DIK_LMENU, DIK_SPACE,
    DIK_CAPITAL, DIK_F1, DIK_F2, DIK_F3, DIK_F4, DIK_F5, DIK_F6, DIK_F7, DIK_F8, DIK_F9, DIK_F10, DIK_NUMLOCK,
    DIK_SCROLL, DIK_NUMPAD7, DIK_NUMPAD8, DIK_NUMPAD9, DIK_SUBTRACT, DIK_NUMPAD4, DIK_NUMPAD5, DIK_NUMPAD6,
    DIK_ADD, DIK_NUMPAD1, DIK_NUMPAD2, DIK_NUMPAD3, DIK_NUMPAD0, DIK_DECIMAL, DIK_OEM_102, DIK_F11, DIK_F12,
    DIK_F13, DIK_F14, DIK_F15, DIK_KANA, DIK_ABNT_C1, DIK_CONVERT, DIK_NOCONVERT, DIK_YEN, DIK_NUMPADEQUALS,
    DIK_PREVTRACK, DIK_NEXTTRACK, DIK_NUMPADENTER, DIK_RCONTROL, DIK_MUTE, DIK_CALCULATOR, DIK_PLAYPAUSE,
    DIK_MEDIASTOP, DIK_VOLUMEDOWN, DIK_VOLUMEUP, DIK_WEBHOME, DIK_NUMPADCOMMA, DIK_DIVIDE, DIK_SYSRQ, DIK_RMENU,
    DIK_PAUSE, DIK_HOME, DIK_UP, DIK_PRIOR, DIK_LEFT, DIK_RIGHT, DIK_END, DIK_DOWN, DIK_NEXT, DIK_INSERT,
    DIK_DELETE, DIK_LWIN, DIK_RWIN, DIK_APPS, DIK_POWER, DIK_SLEEP, DIK_WEBSEARCH, DIK_WEBFAVORITES,
    DIK_WEBREFRESH, DIK_WEBSTOP, DIK_WEBFORWARD, DIK_WEBBACK, DIK_MYCOMPUTER, DIK_MAIL, DIK_MEDIASELECT,
};

bool IsNamedKeyCode(std::uint8_t code)
{
    static const std::array<bool, 256> named = [] {
        std::array<bool, 256> table{};
        for (const std::uint8_t c : NAMED_KEY_CODES)
            table[c] = true;
        return table;
    }();
    return named[code];
}

// The input API's button index of a button message, or -1.
int ButtonIndex(UINT message, WPARAM wParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return 1;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return 2;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP: return GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? 3 : 4;
    default: return -1;
    }
}

bool IsButtonDown(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_XBUTTONDOWN;
}

// A button released while another window had the focus never reached us;
// on return the system's own button state is the truth.
void ResyncButtons(InputFeed& feed)
{
    constexpr int BUTTON_KEYS[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};
    for (std::size_t i = 0; i < std::size(BUTTON_KEYS); ++i)
        feed.buttons[i] = (GetAsyncKeyState(BUTTON_KEYS[i]) & 0x8000) != 0 ? 1 : 0;
}

bool AnyButtonHeld(const InputFeed& feed)
{
    return std::any_of(std::begin(feed.buttons), std::end(feed.buttons), [](std::uint8_t b) { return b != 0; });
}

// The frame's size and the client area's, in the pixels the mouse messages
// are in.
CursorMapping& Mapping()
{
    static CursorMapping mapping;
    return mapping;
}

} // namespace

void MapWin32Cursor(int frameWidth, int frameHeight, int clientWidth, int clientHeight)
{
    Mapping() = CursorMapping{frameWidth, frameHeight, clientWidth, clientHeight};
}

std::uint8_t InputKeyCodeForKeyMessage(WPARAM virtualKey, LPARAM lParam)
{
    // Pause and Num Lock share scan code 0x45; the input API tells them apart
    // the other way round from the extended bit the system sets.
    if (virtualKey == VK_PAUSE)
        return DIK_PAUSE;
    if (virtualKey == VK_NUMLOCK)
        return DIK_NUMLOCK;
    std::uint8_t code = static_cast<std::uint8_t>((lParam >> SCAN_CODE_SHIFT) & SCAN_CODE_MASK);
    if (code == 0 || code >= EXTENDED_CODE)
        return 0;
    if ((lParam & EXTENDED_KEY_BIT) != 0)
        code |= EXTENDED_CODE;
    return IsNamedKeyCode(code) ? code : 0;
}

bool FeedWindowMessage(InputFeed& feed, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (const std::uint8_t code = InputKeyCodeForKeyMessage(wParam, lParam))
            feed.keys[code] = message == WM_KEYDOWN || message == WM_SYSKEYDOWN ? 1 : 0;
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP: {
        FeedMappedCursor(feed, Mapping(), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (const int index = ButtonIndex(message, wParam); index >= 0)
            feed.buttons[index] = IsButtonDown(message) ? 1 : 0;
        if (IsButtonDown(message))
            SetCapture(window);
        else if (!AnyButtonHeld(feed) && GetCapture() == window)
            ReleaseCapture();
        return true;
    }
    case WM_MOUSEWHEEL: feed.wheel += GET_WHEEL_DELTA_WPARAM(wParam); return true;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            Mapping().areaWidth = LOWORD(lParam);
            Mapping().areaHeight = HIWORD(lParam);
        }
        return true;
    case WM_SETFOCUS:
        feed.focused = true;
        ResyncButtons(feed);
        return true;
    case WM_KILLFOCUS:
        // Keys released while another window has the focus never reach us.
        feed.focused = false;
        std::fill(std::begin(feed.keys), std::end(feed.keys), std::uint8_t{0});
        return true;
    default: return false;
    }
}

void FeedCursor(InputFeed& feed, HWND window, CursorSample& previous)
{
    POINT screen;
    if (!GetCursorPos(&screen))
        return;
    if (previous.valid && screen.x == previous.screen.x && screen.y == previous.screen.y)
        return;
    if (previous.valid) {
        feed.motionX += screen.x - previous.screen.x;
        feed.motionY += screen.y - previous.screen.y;
    }
    previous.valid = true;
    previous.screen = screen;
    POINT client = screen;
    if (ScreenToClient(window, &client))
        FeedMappedCursor(feed, Mapping(), client.x, client.y);
}
