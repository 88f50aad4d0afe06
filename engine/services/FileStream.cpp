#include "engine/services/FileStream.h"

#include "engine/services/FileFunctions.h"
#include "platform/FileIO.h"

CFileStream::~CFileStream()
{
    Close();
}

int CFileStream::Open(const char* name, int flags, int permission)
{
    Close();
    descriptor = OpenDescriptor(name, flags, permission);
    return descriptor;
}

void CFileStream::Close()
{
    if (descriptor >= 0)
        FileClose(descriptor);
    descriptor = -1;
}

bool CFileStream::IsOpen() const
{
    return descriptor >= 0;
}

int CFileStream::Read(void* buffer, unsigned count)
{
    return FileRead(descriptor, buffer, count);
}

int CFileStream::Write(const void* buffer, unsigned count)
{
    return FileWrite(descriptor, buffer, count);
}

long CFileStream::Seek(long offset, int origin)
{
    return FileSeek(descriptor, offset, origin);
}

long CFileStream::Tell()
{
    return FileTell(descriptor);
}

long CFileStream::Size()
{
    const long position = Tell();
    const long size = Seek(0, FILE_SEEK_END);
    Seek(position, FILE_SEEK_START);
    return size;
}

bool CStreamHandle::Open(const char* name, int flags)
{
    auto file = std::make_unique<CFileStream>();
    const int permission = (flags & FILE_OPEN_CREATE) ? (FILE_PERMISSION_READ | FILE_PERMISSION_WRITE) : 0;
    file->descriptor = OpenDescriptor(name, flags | FILE_OPEN_UNTRANSLATED, permission);
    if (!file->IsOpen()) {
        stream.reset();
        return false;
    }
    stream = std::move(file);
    return true;
}
