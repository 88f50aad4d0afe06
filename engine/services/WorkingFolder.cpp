#include "engine/services/WorkingFolder.h"

#include "platform/Win32.h"

#include <cstring>

char* GetWorkingDirectory(char* buffer, std::size_t size)
{
    if (!GetCurrentDirectoryPath(buffer, size) && size > 0)
        buffer[0] = '\0';
    return buffer;
}

int EnterDataFolder(const char* subFolder)
{
    char path[MAX_PATH];
    GetWorkingDirectory(path, sizeof path);
    std::size_t length = std::strlen(path);
    if (length == 0 || (path[length - 1] != '\\' && path[length - 1] != '/')) {
        if (length + 1 >= sizeof path)
            return -1;
        path[length++] = '\\';
        path[length] = '\0';
    }
    // A path that does not fit is refused rather than cut to some other folder.
    if (length + std::strlen(subFolder) >= sizeof path)
        return -1;
    std::strcat(path, subFolder);
    length = std::strlen(path);
    if (length > 0)
        path[length - 1] = '\0';
    return ChangeCurrentDirectory(path);
}
