#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include "platform/Win32.h"

#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Makes the file's contents durable before it becomes visible under its name.
bool SyncToStorage(std::FILE* stream)
{
#ifdef _WIN32
    return _commit(_fileno(stream)) == 0;
#else
    return ::fsync(fileno(stream)) == 0;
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

} // namespace

CAtomicFile::CAtomicFile(std::string target) : path(std::move(target)), temporary(path + ".tmp")
{
    stream = std::fopen(temporary.c_str(), "wb");
    if (!stream)
        openError = errno;
}

CAtomicFile::~CAtomicFile()
{
    if (stream)
        std::fclose(stream);
    if (!committed && openError == 0)
        std::remove(temporary.c_str());
}

bool CAtomicFile::Commit(std::string& error)
{
    if (!stream) {
        error = temporary + ": " + std::strerror(openError);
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
    return true;
}
