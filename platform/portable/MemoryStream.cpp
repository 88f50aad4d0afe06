#include "platform/MemoryStream.h"

#include <cstdlib>

#ifdef _WIN32
#include "platform/Win32.h"

#include <fcntl.h>
#include <io.h>

namespace {

// Windows has no memory stream in its C library; there a temporary file that
// the system deletes once it is closed stands in. Its name is made and the
// file created in one step (GetTempFileName): the C library's tmpfile() picks
// names that programs running at once can share, and one would read the
// other's text.
std::FILE* OpenTemporaryStream()
{
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"swl", 0, name) == 0)
        return nullptr;
    const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, "w+b");
    if (!stream)
        _close(descriptor);
    return stream;
}

} // namespace
#endif

CMemoryStream::CMemoryStream()
{
#ifdef _WIN32
    stream = OpenTemporaryStream();
#else
    stream = open_memstream(&buffer, &size);
#endif
}

CMemoryStream::~CMemoryStream()
{
    if (stream)
        std::fclose(stream);
#ifndef _WIN32
    std::free(buffer);
#endif
}

bool CMemoryStream::Take(std::string& text)
{
    text.clear();
    if (!stream)
        return false;
    bool whole = std::fflush(stream) == 0 && !std::ferror(stream);
#ifdef _WIN32
    const long length = std::ftell(stream);
    whole = whole && length >= 0;
    if (whole) {
        text.resize(static_cast<std::size_t>(length));
        std::rewind(stream);
        whole = std::fread(text.data(), 1, text.size(), stream) == text.size();
    }
    std::fclose(stream);
#else
    // The buffer and its size are final once the stream is closed.
    whole = std::fclose(stream) == 0 && whole;
    if (whole && buffer)
        text.assign(buffer, size);
#endif
    stream = nullptr;
    if (!whole)
        text.clear();
    return whole;
}
