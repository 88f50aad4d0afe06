#include "platform/AppendFile.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

bool CutTo(std::FILE* stream, long long length)
{
#ifdef _WIN32
    // The C library's 32-bit length: a statistics file stays far below 2 GB.
    return _chsize(_fileno(stream), static_cast<long>(length)) == 0;
#else
    return ::ftruncate(fileno(stream), static_cast<off_t>(length)) == 0;
#endif
}

} // namespace

CAppendFile::~CAppendFile()
{
    if (stream)
        std::fclose(stream);
}

bool CAppendFile::Create(const std::string& target, std::string& error)
{
    path = target;
    stream = std::fopen(path.c_str(), "wb");
    if (!stream) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Unbuffered: a record goes to the file in one write, and what a failed
    // one left is all in the file, where it can be cut off.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return true;
}

bool CAppendFile::Append(const std::string& record, std::string& error)
{
    if (!stream) {
        error = path + ": an earlier write failed";
        return false;
    }
    errno = 0;
    if (std::fwrite(record.data(), 1, record.size(), stream) == record.size() && std::fflush(stream) == 0) {
        length += static_cast<long long>(record.size());
        return true;
    }
    error = path + ": " + std::strerror(errno != 0 ? errno : EIO);
    if (!CutTo(stream, length))
        error += " (and the part written cannot be cut off)";
    std::fclose(stream);
    stream = nullptr;
    return false;
}
