#include "engine/services/FileFunctions.h"

#include "engine/services/FileStream.h"
#include "platform/FileIO.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

int OpenDescriptor(const char* name, int flags, int permission)
{
    return FileOpen(name, flags, permission);
}

bool FileExists(const char* name)
{
    const int descriptor = OpenDescriptor(name, FILE_OPEN_READ_ONLY | FILE_OPEN_UNTRANSLATED, 0);
    if (descriptor < 0)
        return false;
    FileClose(descriptor);
    return true;
}

std::int32_t FileModificationTime(const char* name)
{
    const int descriptor = OpenDescriptor(name, FILE_OPEN_READ_ONLY | FILE_OPEN_UNTRANSLATED, 0);
    if (descriptor < 0)
        return 0;
    FileStatusInfo status;
    const bool known = FileStatus(descriptor, &status) == 0;
    FileClose(descriptor);
    return known ? status.modificationTime : 0;
}

bool FileChangedSince(const char* name, std::int32_t previousTime, std::int32_t* newTime)
{
    const std::int32_t time = FileModificationTime(name);
    if (time == 0)
        return false;
    *newTime = time;
    return std::difftime(static_cast<std::time_t>(time), static_cast<std::time_t>(previousTime)) > 0;
}

bool LoadWholeFile(const char* name, std::unique_ptr<char[]>* data, std::size_t* size)
{
    data->reset();
    CStreamHandle handle;
    if (!handle.Open(name, FILE_OPEN_READ_ONLY))
        return false;
    // Only seekable files have a size; anything else cannot be read whole.
    const long length = handle.stream->Size();
    if (length < 0)
        return false;
    // Zero-filled, so a short read leaves no stale memory in the buffer.
    auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(length));
    handle.stream->Read(buffer.get(), static_cast<unsigned>(length));
    *data = std::move(buffer);
    *size = static_cast<std::size_t>(length);
    return true;
}

bool LoadFileParts(const char* prefix, const char* name, const char* extension, std::unique_ptr<char[]>* data,
                   std::size_t* size)
{
    char path[FILE_PATH_BUFFER];
    JoinFileName(path, sizeof path, prefix, name, extension);
    return LoadWholeFile(path, data, size);
}

void JoinFileName(char* buffer, std::size_t bufferSize, const char* prefix, const char* name, const char* extension)
{
    if (bufferSize == 0)
        return;
    buffer[0] = '\0';
    FormatBounded(buffer, bufferSize, "%s%s%s", prefix ? prefix : "", name ? name : "", extension ? extension : "");
}

int FormatBounded(char* buffer, std::size_t size, const char* format, ...)
{
    if (size == 0)
        return 0;
    va_list args;
    va_start(args, format);
    const int result = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    buffer[size - 1] = '\0';
    return result;
}
