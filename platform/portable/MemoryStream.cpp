#include "platform/MemoryStream.h"

#include <cstdlib>

// Windows has no memory stream in its C library; there an anonymous
// temporary file stands in (its builds write no archive, the one user of
// text made this way).
CMemoryStream::CMemoryStream()
{
#ifdef _WIN32
    stream = std::tmpfile();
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
