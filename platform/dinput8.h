// The input device interface the engine reads the mouse and the keyboard
// through: the subset of the old immediate-mode input API the program uses,
// implemented on top of what the shell gathers from its window events
// (InputFeed). Names and numeric values follow the original API so the engine
// code reads as its design does.
#pragma once

#include "platform/Win32.h"

#include <cstdint>

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

// Results.
constexpr HRESULT DI_OK = S_OK;
constexpr HRESULT DI_NOEFFECT = 1; // e.g. acquiring a device already acquired
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047Eu);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = static_cast<HRESULT>(0x80070481u);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);

// Cooperative levels.
constexpr DWORD DISCL_EXCLUSIVE = 0x01;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x02;
constexpr DWORD DISCL_FOREGROUND = 0x04;
constexpr DWORD DISCL_BACKGROUND = 0x08;
constexpr DWORD DISCL_NOWINKEY = 0x10;

#ifndef _WIN32 // Windows declares GUID and its comparison itself
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2, Data3;
    std::uint8_t Data4[8];
};
bool operator==(const GUID& a, const GUID& b);
#endif

// The system mouse and the system keyboard.
extern const GUID GUID_SysMouse;
extern const GUID GUID_SysKeyboard;

// A device data format; only the two standard formats exist here.
struct DIDATAFORMAT {
    DWORD dwDataSize; // bytes of one immediate state
};
extern const DIDATAFORMAT c_dfDIMouse2;   // DIMOUSESTATE2
extern const DIDATAFORMAT c_dfDIKeyboard; // 256 key bytes

constexpr DWORD KEYBOARD_STATE_SIZE = 256;
constexpr BYTE DI_PRESSED = 0x80; // high bit of a button or key byte

// The extended mouse state: movement since the last read (z is the wheel, in
// units of WHEEL_DELTA per notch) and 8 buttons.
struct DIMOUSESTATE2 {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[8];
};
static_assert(sizeof(DIMOUSESTATE2) == 20);

#ifndef _WIN32 // a window-message constant on Windows
constexpr LONG WHEEL_DELTA = 120;
#endif

// Reference counting as the original interfaces: an interface starts with one
// reference and is deleted when Release brings the count to zero.
class IDirectInputDevice8 {
public:
    ULONG AddRef() { return ++refCount; }
    ULONG Release();

    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // Immediate state: size must be the data format's size.
    virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;

protected:
    IDirectInputDevice8() = default;
    virtual ~IDirectInputDevice8() = default;
    IDirectInputDevice8(const IDirectInputDevice8&) = delete;
    IDirectInputDevice8& operator=(const IDirectInputDevice8&) = delete;

private:
    ULONG refCount = 1;
};

class IDirectInput8 {
public:
    ULONG AddRef() { return ++refCount; }
    ULONG Release();

    // GUID_SysMouse or GUID_SysKeyboard; any other device is not registered.
    HRESULT CreateDevice(const GUID& device, IDirectInputDevice8** out);

private:
    ULONG refCount = 1;
};

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, IDirectInput8** out);
