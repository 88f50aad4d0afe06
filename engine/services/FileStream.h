// Streams over files: the abstract stream, a stream on one low-level file
// descriptor, and an owning handle that opens such a stream in untranslated
// mode.
#pragma once

#include <memory>

class CStream {
public:
    virtual ~CStream() = default;
    // The descriptor or the error value of the low-level open.
    virtual int Open(const char* name, int flags, int permission) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Bytes transferred, or −1.
    virtual int Read(void* buffer, unsigned count) = 0;
    virtual int Write(const void* buffer, unsigned count) = 0;
    // origin: FILE_SEEK_START, FILE_SEEK_CURRENT or FILE_SEEK_END. New position, or −1.
    virtual long Seek(long offset, int origin) = 0;
    virtual long Tell() = 0;
    // Total length in bytes; the position is unchanged afterwards.
    virtual long Size() = 0;
};

class CFileStream : public CStream {
public:
    CFileStream() = default;
    ~CFileStream() override;
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;

    int Open(const char* name, int flags, int permission) override;
    void Close() override;
    bool IsOpen() const override;
    int Read(void* buffer, unsigned count) override;
    int Write(const void* buffer, unsigned count) override;
    long Seek(long offset, int origin) override;
    long Tell() override;
    long Size() override;

    int descriptor = -1; // owned; −1 when closed
};

class CStreamHandle {
public:
    // Opens the file in untranslated mode, readable and writable by everyone
    // when the flags create it. On failure the handle stays empty.
    bool Open(const char* name, int flags);

    std::unique_ptr<CStream> stream;
};
