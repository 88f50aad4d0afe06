#include "platform/Win32.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

namespace {

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

DWORD CopyOut(const std::string& value, char* out, DWORD outSize)
{
    if (outSize == 0)
        return 0;
    const std::size_t n = value.size() < outSize - 1 ? value.size() : outSize - 1;
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

// Finds key in section; false when the file, the section or the key is missing.
bool FindValue(const char* section, const char* key, const char* fileName, std::string& value)
{
    char hostName[MAX_PATH];
    MapPathSeparators(fileName, hostName, sizeof hostName);
    std::FILE* file = std::fopen(hostName, "rb");
    if (!file)
        return false;
    bool inSection = false;
    bool found = false;
    char line[1024];
    while (!found && std::fgets(line, sizeof line, file)) {
        const std::string text = Trim(line);
        if (text.empty() || text[0] == ';')
            continue;
        if (text[0] == '[') {
            const std::size_t close = text.find(']');
            const std::string name = Trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            inSection = strcasecmp(name.c_str(), section) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos)
            continue;
        if (strcasecmp(Trim(text.substr(0, equals)).c_str(), key) == 0) {
            value = Trim(text.substr(equals + 1));
            found = true;
        }
    }
    std::fclose(file);
    return found;
}

} // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* out,
                               DWORD outSize, const char* fileName)
{
    std::string value;
    if (!FindValue(section, key, fileName, value))
        value = defaultValue ? Trim(defaultValue) : std::string();
    return CopyOut(value, out, outSize);
}
