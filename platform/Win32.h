// The few Win32 types, messages and services the program uses. On Windows
// they are the system's own; elsewhere our platform layer provides them on top
// of SDL2 and POSIX.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#else

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = std::int32_t;
using HRESULT = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;

struct RECT {
    LONG left, top, right, bottom;
};
struct POINT {
    LONG x, y;
};

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Window messages the application handles.
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
// The low 16 bits of a message parameter (WM_ACTIVATE keeps the minimised
// state in the high ones).
constexpr WORD LOWORD(std::uintptr_t value) { return static_cast<WORD>(value & 0xFFFFu); }

// Path limit of the program's fixed file-name buffers, terminator included.
constexpr std::size_t MAX_PATH = 260;

// Reads one value of an INI file: section and key names match without regard
// to case, the first match wins, blanks around lines and values are trimmed,
// and the default is copied when the file, section or key is missing.
// Returns the number of characters copied, not counting the terminator.
// A null section lists the file's section names, a null key the section's
// key names: each ended by a NUL, the list by one more.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* out, DWORD outSize, const char* fileName);

using LPCSTR = const char*;

// The standard four-headed move arrow of the window-class cursor.
inline const LPCSTR IDC_SIZEALL = reinterpret_cast<LPCSTR>(std::uintptr_t{32646});

#endif

// Buffers for host paths (the working directory, mapped names), which the
// host allows to be longer.
constexpr std::size_t HOST_PATH_BUFFER = 4096;

// Current working directory into buf (no trailing separator except for the
// root). Returns buf, or null when it does not fit.
char* GetCurrentDirectoryPath(char* buf, std::size_t size);
// Changes the working directory; 0 on success, -1 on failure.
int ChangeCurrentDirectory(const char* path);

// The program writes names with the Windows separator ("Data\", "Font\Arial16");
// this is the one place where they become host paths.
void MapPathSeparators(const char* name, char* out, std::size_t outSize);

// Lets a windowed program started from a command prompt write its messages
// there. Output already going somewhere (a file, a pipe, a terminal) stays.
void ConnectToStartingConsole();

// Shows the given standard cursor (IDC_SIZEALL) whenever the pointer is over
// the window. A platform without system cursors keeps its own.
void SetWindowClassCursor(HWND window, LPCSTR cursorName);
