#include "platform/Win32.h"

#include <cstring>
#include <unistd.h>

void MapPathSeparators(const char* name, char* out, std::size_t outSize)
{
    if (outSize == 0)
        return;
    std::size_t i = 0;
    for (; name[i] != '\0' && i + 1 < outSize; ++i)
        out[i] = name[i] == '\\' ? '/' : name[i];
    out[i] = '\0';
}

char* GetCurrentDirectoryPath(char* buf, std::size_t size)
{
    return getcwd(buf, size);
}

int ChangeCurrentDirectory(const char* path)
{
    char hostPath[HOST_PATH_BUFFER];
    MapPathSeparators(path, hostPath, sizeof hostPath);
    return chdir(hostPath) == 0 ? 0 : -1;
}

// Programs here always start with their standard streams connected.
void ConnectToStartingConsole() {}
