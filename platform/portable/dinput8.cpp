#include "platform/dinput8.h"

#include "platform/InputFeed.h"

#include <cstring>
#include <limits>
#include <new>

const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIMOUSESTATE2)};
const DIDATAFORMAT c_dfDIKeyboard = {KEYBOARD_STATE_SIZE};

#ifndef _WIN32
bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}
#endif

ULONG IDirectInputDevice8::Release()
{
    const ULONG left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

ULONG IDirectInput8::Release()
{
    const ULONG left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

namespace {

enum class DeviceKind { MOUSE, KEYBOARD };

// Motion gathered by the feed can exceed what one state field holds.
LONG ClampToLong(long long value)
{
    constexpr long long low = std::numeric_limits<LONG>::min();
    constexpr long long high = std::numeric_limits<LONG>::max();
    return static_cast<LONG>(value < low ? low : value > high ? high : value);
}

// A system device read from the process's InputFeed. In foreground mode it
// is lost as soon as the window lacks the focus, and cannot be acquired again
// until the window has it back.
class CFeedDevice final : public IDirectInputDevice8 {
public:
    explicit CFeedDevice(DeviceKind kind) : kind(kind) {}

    HRESULT SetDataFormat(const DIDATAFORMAT* format) override
    {
        if (acquired)
            return DIERR_ACQUIRED;
        if (format == nullptr || format->dwDataSize != StateSize())
            return DIERR_INVALIDPARAM;
        formatSet = true;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND, DWORD flags) override
    {
        const DWORD sharing = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
        const DWORD focus = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
        if (acquired)
            return DIERR_ACQUIRED;
        if (sharing == 0 || sharing == (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE) || focus == 0 ||
            focus == (DISCL_FOREGROUND | DISCL_BACKGROUND))
            return DIERR_INVALIDPARAM;
        foreground = focus == DISCL_FOREGROUND;
        return DI_OK;
    }

    HRESULT Acquire() override
    {
        if (!formatSet)
            return DIERR_INVALIDPARAM;
        if (!HasFocus())
            return DIERR_OTHERAPPHASPRIO;
        if (acquired)
            return DI_NOEFFECT;
        acquired = true;
        // Movement made while the device was not acquired is not reported.
        if (kind == DeviceKind::MOUSE) {
            InputFeed& feed = GetInputFeed();
            feed.motionX = feed.motionY = feed.wheel = 0;
        }
        return DI_OK;
    }

    HRESULT Unacquire() override
    {
        if (!acquired)
            return DI_NOEFFECT;
        acquired = false;
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD size, void* data) override
    {
        if (data == nullptr || size != StateSize())
            return DIERR_INVALIDPARAM;
        if (acquired && !HasFocus()) {
            acquired = false;
            return DIERR_INPUTLOST;
        }
        if (!acquired)
            return DIERR_NOTACQUIRED;
        InputFeed& feed = GetInputFeed();
        if (kind == DeviceKind::MOUSE) {
            DIMOUSESTATE2 state{};
            state.lX = ClampToLong(feed.motionX);
            state.lY = ClampToLong(feed.motionY);
            state.lZ = ClampToLong(feed.wheel);
            feed.motionX = feed.motionY = feed.wheel = 0;
            for (std::size_t i = 0; i < sizeof state.rgbButtons; ++i) {
                state.rgbButtons[i] = feed.buttons[i] != 0 || feed.buttonsWentDown[i] != 0 ? DI_PRESSED : 0;
                feed.buttonsWentDown[i] = 0;
            }
            std::memcpy(data, &state, sizeof state);
        } else {
            BYTE* keys = static_cast<BYTE*>(data);
            for (DWORD i = 0; i < KEYBOARD_STATE_SIZE; ++i) {
                keys[i] = feed.keys[i] != 0 || feed.keysWentDown[i] != 0 ? DI_PRESSED : 0;
                feed.keysWentDown[i] = 0;
            }
        }
        return DI_OK;
    }

private:
    DWORD StateSize() const
    {
        return kind == DeviceKind::MOUSE ? c_dfDIMouse2.dwDataSize : c_dfDIKeyboard.dwDataSize;
    }
    bool HasFocus() const { return !foreground || GetInputFeed().focused; }

    DeviceKind kind;
    bool formatSet = false;
    bool foreground = false;
    bool acquired = false;
};

} // namespace

HRESULT IDirectInput8::CreateDevice(const GUID& device, IDirectInputDevice8** out)
{
    if (out == nullptr)
        return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (!(device == GUID_SysMouse) && !(device == GUID_SysKeyboard))
        return DIERR_DEVICENOTREG;
    *out = new (std::nothrow) CFeedDevice(device == GUID_SysMouse ? DeviceKind::MOUSE : DeviceKind::KEYBOARD);
    return *out != nullptr ? DI_OK : E_OUTOFMEMORY;
}

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, IDirectInput8** out)
{
    if (out == nullptr)
        return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (instance == nullptr)
        return DIERR_INVALIDPARAM;
    if (version < DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION)
        return DIERR_BETADIRECTINPUTVERSION;
    *out = new (std::nothrow) IDirectInput8;
    return *out != nullptr ? DI_OK : E_OUTOFMEMORY;
}
