// A stream whose writes go into memory, for text made by writers of streams
// (a save's records) without a temporary file: no disk space, no file size
// limit, nothing left behind by a killed run.
#pragma once

#include <cstdio>
#include <string>

class CMemoryStream {
public:
    CMemoryStream();
    ~CMemoryStream();
    CMemoryStream(const CMemoryStream&) = delete;
    CMemoryStream& operator=(const CMemoryStream&) = delete;

    // Null when no memory could be had for it.
    std::FILE* Stream() const { return stream; }
    // Closes the stream and gives everything written; false (and nothing)
    // when a write or the stream failed.
    bool Take(std::string& text);

private:
    std::FILE* stream = nullptr;
#ifndef _WIN32
    char* buffer = nullptr;
    std::size_t size = 0;
#endif
};
