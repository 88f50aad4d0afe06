#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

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
    // Write errors (a full disk among them) stick to the stream; fsync makes
    // the contents durable before the rename makes them visible.
    bool written = std::fflush(stream) == 0 && std::ferror(stream) == 0 && ::fsync(fileno(stream)) == 0;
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
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    committed = true;
    return true;
}
