#include "engine/services/WorkingFolder.h"

#include "platform/UserFolders.h"
#include "platform/Win32.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The installation's own files, relative to the executable's folder; the
// install rules (cmake/Install.cmake) put them there.
constexpr const char* INSTALLED_SHARE_FOLDER = "../share/swimlab";
constexpr const char* CONFIG_FILE_NAME = "main.INI";
constexpr const char* DATA_FOLDER_NAME = "Data";

std::string InstalledShareFolder()
{
    const std::string executable = ExecutableFolder();
    if (executable.empty())
        return {};
    std::error_code error;
    const std::filesystem::path share =
        std::filesystem::weakly_canonical(std::filesystem::path(executable) / INSTALLED_SHARE_FOLDER, error);
    return error ? std::string() : share.string();
}

bool DecideInstalled()
{
    std::error_code error;
    if (std::filesystem::exists(CONFIG_FILE_NAME, error) || std::filesystem::exists(DATA_FOLDER_NAME, error))
        return false;
    const std::string share = InstalledShareFolder();
    return !share.empty() && std::filesystem::is_directory(std::filesystem::path(share) / DATA_FOLDER_NAME, error);
}

char* CopyInto(const std::string& text, char* buffer, std::size_t size)
{
    if (size > 0)
        std::snprintf(buffer, size, "%s", text.size() < size ? text.c_str() : "");
    return buffer;
}

} // namespace

char* GetWorkingDirectory(char* buffer, std::size_t size)
{
    if (!GetCurrentDirectoryPath(buffer, size) && size > 0)
        buffer[0] = '\0';
    return buffer;
}

bool RunsInstalled()
{
    static const bool installed = DecideInstalled();
    return installed;
}

char* GetSettingsFolder(char* buffer, std::size_t size)
{
    if (!RunsInstalled())
        return GetWorkingDirectory(buffer, size);
    const std::string user = UserSettingsFolder();
    std::error_code error;
    if (!user.empty() && std::filesystem::is_regular_file(std::filesystem::path(user) / CONFIG_FILE_NAME, error))
        return CopyInto(user, buffer, size);
    return CopyInto(InstalledShareFolder(), buffer, size);
}

char* GetUserFilesFolder(char* buffer, std::size_t size)
{
    if (!RunsInstalled())
        return GetWorkingDirectory(buffer, size);
    // Without the variables that name the user's folder the starting folder serves.
    const std::string folder = UserDataFolder();
    if (folder.empty())
        return GetWorkingDirectory(buffer, size);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return CopyInto(folder, buffer, size);
}

int EnterDataFolder(const char* subFolder, std::string& folder)
{
    folder.clear();
    char path[MAX_PATH];
    if (RunsInstalled())
        CopyInto(InstalledShareFolder(), path, sizeof path);
    else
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
    char hostPath[HOST_PATH_BUFFER];
    MapPathSeparators(path, hostPath, sizeof hostPath);
    folder = hostPath;
    return ChangeCurrentDirectory(path);
}
