#include "platform/FileIO.h"

#include "platform/Win32.h"

#include <cerrno>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

#ifdef _WIN32
// Windows translates line endings unless asked not to; the engine's files are
// always untranslated. Descriptors are not inherited by child processes.
constexpr int HOST_OPEN_BASE = O_BINARY | O_NOINHERIT;
constexpr mode_t HOST_READ_BITS = S_IRUSR;
constexpr mode_t HOST_WRITE_BITS = S_IWUSR;
#else
constexpr int HOST_OPEN_BASE = O_CLOEXEC;
constexpr mode_t HOST_READ_BITS = S_IRUSR | S_IRGRP | S_IROTH;
constexpr mode_t HOST_WRITE_BITS = S_IWUSR | S_IWGRP | S_IWOTH;
#endif

constexpr int ACCESS_MODE_MASK = FILE_OPEN_WRITE_ONLY | FILE_OPEN_READ_WRITE;

int HostOpenFlags(int flags)
{
    int host = HOST_OPEN_BASE;
    switch (flags & ACCESS_MODE_MASK) {
    case FILE_OPEN_WRITE_ONLY: host |= O_WRONLY; break;
    case FILE_OPEN_READ_WRITE: host |= O_RDWR; break;
    default: host |= O_RDONLY; break;
    }
    if (flags & FILE_OPEN_APPEND)
        host |= O_APPEND;
    if (flags & FILE_OPEN_CREATE)
        host |= O_CREAT;
    if (flags & FILE_OPEN_TRUNCATE)
        host |= O_TRUNC;
    if (flags & FILE_OPEN_EXCLUSIVE)
        host |= O_EXCL;
    return host;
}

mode_t HostPermission(int permission)
{
    mode_t mode = 0;
    if (permission & FILE_PERMISSION_READ)
        mode |= HOST_READ_BITS;
    if (permission & FILE_PERMISSION_WRITE)
        mode |= HOST_WRITE_BITS;
    return mode;
}

int HostOrigin(int origin)
{
    switch (origin) {
    case FILE_SEEK_CURRENT: return SEEK_CUR;
    case FILE_SEEK_END: return SEEK_END;
    default: return SEEK_SET;
    }
}

// False when the name does not fit; a cut name would open another file.
bool HostPath(const char* name, char (&path)[MAX_PATH])
{
    if (name == nullptr || std::strlen(name) > FILE_NAME_MAX)
        return false;
    MapPathSeparators(name, path, sizeof path);
    return true;
}

} // namespace

int FileOpen(const char* name, int flags, int permission)
{
    char path[MAX_PATH];
    if (!HostPath(name, path))
        return -1;
    const int descriptor = ::open(path, HostOpenFlags(flags), HostPermission(permission));
    if (descriptor < 0)
        return -1;
    // Directories open here but not on the program's home platform, where
    // every caller expects them to fail.
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        errno = EISDIR;
        return -1;
    }
    return descriptor;
}

int FileClose(int descriptor)
{
    return ::close(descriptor);
}

int FileRead(int descriptor, void* buffer, unsigned count)
{
    return static_cast<int>(::read(descriptor, buffer, count));
}

int FileWrite(int descriptor, const void* buffer, unsigned count)
{
    return static_cast<int>(::write(descriptor, buffer, count));
}

long FileSeek(int descriptor, long offset, int origin)
{
    return static_cast<long>(::lseek(descriptor, static_cast<off_t>(offset), HostOrigin(origin)));
}

long FileTell(int descriptor)
{
    return FileSeek(descriptor, 0, FILE_SEEK_CURRENT);
}

int FileStatus(int descriptor, FileStatusInfo* status)
{
    struct stat host;
    if (::fstat(descriptor, &host) != 0)
        return -1;
    status->size = static_cast<std::int64_t>(host.st_size);
    status->modificationTime = static_cast<std::int32_t>(host.st_mtime);
    return 0;
}

FileKind GetFileKind(const char* name)
{
    if (name == nullptr)
        return FileKind::MISSING;
    // Any length: the question opens nothing.
    std::vector<char> path(std::strlen(name) + 1);
    MapPathSeparators(name, path.data(), path.size());
    struct stat status;
    if (::stat(path.data(), &status) != 0)
        return FileKind::MISSING;
    if (S_ISREG(status.st_mode))
        return FileKind::REGULAR;
    return S_ISDIR(status.st_mode) ? FileKind::FOLDER : FileKind::OTHER;
}

int SetFileTimes(const char* name, std::int32_t modificationTime)
{
    char path[MAX_PATH];
    if (!HostPath(name, path))
        return -1;
    struct utimbuf times;
    times.actime = modificationTime;
    times.modtime = modificationTime;
    return ::utime(path, &times);
}
