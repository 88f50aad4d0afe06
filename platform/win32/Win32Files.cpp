// Working-directory services, path mapping and the console on Windows: the
// system's own functions, and names need no mapping since "\" is the native
// separator.
#include "platform/Win32.h"

#include <cstdio>
#include <cstring>

void MapPathSeparators(const char* name, char* out, std::size_t outSize)
{
    if (outSize == 0)
        return;
    std::size_t i = 0;
    for (; name[i] != '\0' && i + 1 < outSize; ++i)
        out[i] = name[i];
    out[i] = '\0';
}

char* GetCurrentDirectoryPath(char* buf, std::size_t size)
{
    if (size == 0 || size > MAXDWORD)
        return nullptr;
    // The result counts the terminator only when the path did not fit.
    const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(size), buf);
    if (length == 0 || length >= size)
        return nullptr;
    return buf;
}

int ChangeCurrentDirectory(const char* path)
{
    return SetCurrentDirectoryA(path) ? 0 : -1;
}

void ConnectToStartingConsole()
{
    const auto unconnected = [](DWORD stream) {
        const HANDLE handle = GetStdHandle(stream);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) == FILE_TYPE_UNKNOWN;
    };
    const bool output = unconnected(STD_OUTPUT_HANDLE);
    const bool errors = unconnected(STD_ERROR_HANDLE);
    if ((!output && !errors) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (output)
        std::freopen("CONOUT$", "w", stdout);
    if (errors)
        std::freopen("CONOUT$", "w", stderr);
}
