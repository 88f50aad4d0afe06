#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>

#ifdef _WIN32
#include "platform/Win32.h"

#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr int NAME_ATTEMPTS = 100;    // tries at a temporary name nobody holds
constexpr int MAX_LINKS_FOLLOWED = 40; // as the system's own limit on link chains
constexpr const char* TEMPORARY_ENDING = ".tmp";
constexpr std::size_t RANDOM_DIGITS = 16; // hexadecimal digits after the process ID
constexpr std::size_t MAX_PROCESS_DIGITS = 10; // decimal digits of a process ID

// Makes the file's contents durable before it becomes visible under its name.
bool SyncToStorage(std::FILE* stream)
{
#ifdef _WIN32
    return _commit(_fileno(stream)) == 0;
#else
    return ::fsync(fileno(stream)) == 0;
#endif
}

// Makes a rename in folder durable. Windows writes the rename through
// (MOVEFILE_WRITE_THROUGH); a file system that cannot sync a folder has
// nothing more to do.
bool SyncFolder(const std::string& folder, std::string& reason)
{
#ifdef _WIN32
    (void)folder;
    (void)reason;
    return true;
#else
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        reason = folder + ": " + std::strerror(errno);
        return false;
    }
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    if (!synced)
        reason = folder + ": " + std::strerror(errno);
    ::close(fd);
    return synced;
#endif
}

// Renames from over to in one step, replacing what to held; false with the
// reason otherwise.
bool ReplaceFile(const std::string& from, const std::string& to, std::string& reason)
{
#ifdef _WIN32
    // The C library's rename refuses an existing target here.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
        return true;
    reason = "cannot replace it (system error " + std::to_string(GetLastError()) + ")";
    return false;
#else
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    reason = std::strerror(errno);
    return false;
#endif
}

// The file a chain of symbolic links ends at (path itself when it is none).
std::filesystem::path FollowLinks(std::filesystem::path path)
{
    std::error_code code;
    for (int i = 0; i < MAX_LINKS_FOLLOWED && std::filesystem::is_symlink(path, code); ++i) {
        const std::filesystem::path next = std::filesystem::read_symlink(path, code);
        if (code)
            break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// Creates a file of a fresh name beginning with prefix, for writing; null
// with errno set when none can be made.
std::FILE* CreateUnique(const std::string& prefix, std::string& name)
{
#ifdef _WIN32
    const long owner = _getpid();
#else
    const long owner = ::getpid();
#endif
    std::random_device random;
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".%ld-%08x%08x%s", owner, static_cast<unsigned>(random()),
                      static_cast<unsigned>(random()), TEMPORARY_ENDING);
        name = prefix + suffix;
#ifdef _WIN32
        const int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
#ifdef _WIN32
        std::FILE* stream = _fdopen(fd, "wb");
        if (!stream)
            _close(fd);
#else
        std::FILE* stream = ::fdopen(fd, "wb");
        if (!stream)
            ::close(fd);
#endif
        if (!stream)
            std::remove(name.c_str());
        return stream;
    }
    errno = EEXIST;
    return nullptr;
}

} // namespace

long TemporaryOwner(const std::string& fileName, std::string& targetName)
{
    const std::size_t endingSize = std::strlen(TEMPORARY_ENDING);
    if (fileName.size() <= endingSize || fileName.compare(fileName.size() - endingSize, endingSize, TEMPORARY_ENDING) != 0)
        return 0;
    const std::string stem = fileName.substr(0, fileName.size() - endingSize);
    const std::size_t dot = stem.rfind('.');
    const std::size_t dash = stem.rfind('-');
    if (dot == std::string::npos || dot == 0 || dash == std::string::npos || dash < dot + 2 ||
        dash - dot - 1 > MAX_PROCESS_DIGITS || stem.size() - dash - 1 != RANDOM_DIGITS)
        return 0;
    long owner = 0;
    for (std::size_t i = dot + 1; i < dash; ++i) {
        if (stem[i] < '0' || stem[i] > '9')
            return 0;
        owner = owner * 10 + (stem[i] - '0');
    }
    for (std::size_t i = dash + 1; i < stem.size(); ++i)
        if (std::strchr("0123456789abcdef", stem[i]) == nullptr)
            return 0;
    targetName = stem.substr(0, dot);
    return owner;
}

CAtomicFile::CAtomicFile(std::string target) : path(FollowLinks(target).string())
{
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(path, code);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        openError = target + ": not a regular file";
        return;
    }
    stream = CreateUnique(path, temporary);
    if (!stream)
        openError = temporary + ": " + std::strerror(errno);
}

CAtomicFile::~CAtomicFile()
{
    if (stream)
        std::fclose(stream);
    if (!committed && !temporary.empty() && openError.empty())
        std::remove(temporary.c_str());
}

bool CAtomicFile::Commit(std::string& error)
{
    if (!stream) {
        error = openError;
        return false;
    }
    // Write errors (a full disk among them) stick to the stream.
    bool written = std::fflush(stream) == 0 && std::ferror(stream) == 0 && SyncToStorage(stream);
    int writeError = written ? 0 : errno;
    if (std::fclose(stream) != 0 && written) {
        written = false;
        writeError = errno;
    }
    stream = nullptr;
    if (!written) {
        error = temporary + ": " + std::strerror(writeError != 0 ? writeError : EIO);
        return false;
    }
    std::string reason;
    if (!ReplaceFile(temporary, path, reason)) {
        error = path + ": " + reason;
        return false;
    }
    committed = true;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    if (!SyncFolder(folder.string(), error))
        return false;
    return true;
}
