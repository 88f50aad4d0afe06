#include "platform/FileLock.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include "platform/Win32.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#ifdef _WIN32

CFileLock::~CFileLock()
{
    if (handle)
        CloseHandle(static_cast<HANDLE>(handle));
}

bool CFileLock::TryLock(const std::string& path, bool& held, std::string& error)
{
    held = false;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = path + ": cannot open it (system error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    OVERLAPPED start{};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start) == 0) {
        held = GetLastError() == ERROR_LOCK_VIOLATION;
        error = path + ": cannot lock it (system error " + std::to_string(GetLastError()) + ")";
        CloseHandle(file);
        return false;
    }
    handle = file;
    return true;
}

#else

constexpr int LOCK_FILE_MODE = 0666; // as a file the program writes, less the umask

CFileLock::~CFileLock()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

bool CFileLock::TryLock(const std::string& path, bool& held, std::string& error)
{
    held = false;
    // Non-blocking: a lock file that is a FIFO must not hang the open.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, LOCK_FILE_MODE);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    int result = 0;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        held = errno == EWOULDBLOCK;
        error = path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    descriptor = fd;
    return true;
}

#endif
