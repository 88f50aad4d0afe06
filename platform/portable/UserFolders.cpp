#include "platform/UserFolders.h"

#include <cstdlib>
#include <filesystem>
#ifdef _WIN32
#include "platform/Win32.h"
#endif

namespace {

#ifndef _WIN32
// An XDG base directory: the variable when it holds an absolute path (the
// standard says to ignore relative ones), else the fallback below $HOME.
std::string XdgFolder(const char* variable, const char* belowHome)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return (std::filesystem::path(value) / "swimlab").string();
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return {};
    return (std::filesystem::path(home) / belowHome / "swimlab").string();
}
#else
std::string ApplicationDataFolder()
{
    const char* value = std::getenv("APPDATA");
    if (!value || !*value)
        return {};
    return (std::filesystem::path(value) / "Swimlab").string();
}
#endif

} // namespace

std::string ExecutableFolder()
{
#ifdef _WIN32
    char path[HOST_PATH_BUFFER];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return {};
    return std::filesystem::path(std::string(path, length)).parent_path().string();
#elif defined(__EMSCRIPTEN__)
    // The program is a script that node (or a page) runs: the executable the
    // system knows is node's, whose folder is none of the program's.
    return {};
#else
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.parent_path().string();
#endif
}

#ifdef _WIN32
std::string UserSettingsFolder() { return ApplicationDataFolder(); }
std::string UserDataFolder() { return ApplicationDataFolder(); }
#else
std::string UserSettingsFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }
std::string UserDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }
#endif
