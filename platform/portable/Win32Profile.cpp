#include "platform/Win32.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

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

// Visits the file's lines: every section header's name, and every key with
// its value together with the section it is in; false when the file cannot
// be read.
template <typename OnSection, typename OnKey>
bool ScanProfile(const char* fileName, OnSection onSection, OnKey onKey)
{
    char hostName[MAX_PATH];
    MapPathSeparators(fileName, hostName, sizeof hostName);
    std::FILE* file = std::fopen(hostName, "rb");
    if (!file)
        return false;
    std::string section;
    bool inAnySection = false;
    char line[1024];
    while (std::fgets(line, sizeof line, file)) {
        const std::string text = Trim(line);
        if (text.empty() || text[0] == ';')
            continue;
        if (text[0] == '[') {
            const std::size_t close = text.find(']');
            section = Trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            inAnySection = true;
            if (!onSection(section))
                break;
            continue;
        }
        const std::size_t equals = text.find('=');
        if (!inAnySection || equals == std::string::npos)
            continue;
        if (!onKey(section, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))))
            break;
    }
    std::fclose(file);
    return true;
}

// Finds key in section; false when the file, the section or the key is missing.
bool FindValue(const char* section, const char* key, const char* fileName, std::string& value)
{
    bool found = false;
    ScanProfile(
        fileName, [](const std::string&) { return true; },
        [&](const std::string& in, const std::string& name, const std::string& text) {
            if (strcasecmp(in.c_str(), section) == 0 && strcasecmp(name.c_str(), key) == 0) {
                value = text;
                found = true;
            }
            return !found;
        });
    return found;
}

// Names one after the other, each ended by a NUL, and one NUL more at the
// end, as the Windows reader lists sections and keys; a list that does not
// fit is cut, ended by two NULs, and counted as outSize − 2.
DWORD CopyList(const std::vector<std::string>& names, char* out, DWORD outSize)
{
    if (outSize < 2) {
        if (outSize == 1)
            out[0] = '\0';
        return 0;
    }
    std::string list;
    for (const std::string& name : names)
        list += name + '\0';
    if (list.size() + 1 > outSize) {
        std::memcpy(out, list.data(), outSize - 2);
        out[outSize - 2] = '\0';
        out[outSize - 1] = '\0';
        return outSize - 2;
    }
    std::memcpy(out, list.data(), list.size());
    out[list.size()] = '\0';
    if (list.empty() && outSize > 1)
        out[1] = '\0';
    return static_cast<DWORD>(list.size());
}

} // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* out,
                               DWORD outSize, const char* fileName)
{
    // Without a section: the names of the file's sections; without a key:
    // the names of the section's keys.
    if (!section || !key) {
        std::vector<std::string> names;
        ScanProfile(
            fileName,
            [&](const std::string& name) {
                if (!section)
                    names.push_back(name);
                return true;
            },
            [&](const std::string& in, const std::string& name, const std::string&) {
                if (section && strcasecmp(in.c_str(), section) == 0)
                    names.push_back(name);
                return true;
            });
        return CopyList(names, out, outSize);
    }
    std::string value;
    if (!FindValue(section, key, fileName, value))
        value = defaultValue ? Trim(defaultValue) : std::string();
    return CopyOut(value, out, outSize);
}
