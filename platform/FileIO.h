// Low-level file access for the engine: descriptors opened, read, written,
// positioned and queried. Names may use the Windows separator "\"; they are
// mapped to host paths here. Files are always untranslated (no line-ending
// conversion), on Windows too, whether or not FILE_OPEN_UNTRANSLATED is given.
#pragma once

#include "platform/Win32.h"

#include <cstddef>
#include <cstdint>

// Open flags, combined with "|". The access modes are exclusive.
constexpr int FILE_OPEN_READ_ONLY = 0x0000;
constexpr int FILE_OPEN_WRITE_ONLY = 0x0001;
constexpr int FILE_OPEN_READ_WRITE = 0x0002;
constexpr int FILE_OPEN_APPEND = 0x0008;
constexpr int FILE_OPEN_CREATE = 0x0100;
constexpr int FILE_OPEN_TRUNCATE = 0x0200;
constexpr int FILE_OPEN_EXCLUSIVE = 0x0400;
constexpr int FILE_OPEN_UNTRANSLATED = 0x8000;

// Permission of a file made by FILE_OPEN_CREATE.
constexpr int FILE_PERMISSION_WRITE = 0x0080;
constexpr int FILE_PERMISSION_READ = 0x0100;

// Seek origins.
constexpr int FILE_SEEK_START = 0;
constexpr int FILE_SEEK_CURRENT = 1;
constexpr int FILE_SEEK_END = 2;

// Longest name (without terminator) FileOpen accepts.
constexpr std::size_t FILE_NAME_MAX = MAX_PATH - 1;

struct FileStatusInfo {
    std::int64_t size;             // bytes
    std::int32_t modificationTime; // seconds since 1970-01-01 UTC
};

// A descriptor ≥ 0, or −1. Directories and names longer than FILE_NAME_MAX
// do not open. Other processes may read and write the file meanwhile.
int FileOpen(const char* name, int flags, int permission);
int FileClose(int descriptor);
// Bytes transferred, or −1.
int FileRead(int descriptor, void* buffer, unsigned count);
int FileWrite(int descriptor, const void* buffer, unsigned count);
// New position, or −1.
long FileSeek(int descriptor, long offset, int origin);
long FileTell(int descriptor);
// 0 on success, −1 on failure.
int FileStatus(int descriptor, FileStatusInfo* status);
// What a name is, asked without opening it: an open of a FIFO waits for a
// writer, so a reader asks first.
enum class FileKind { MISSING, REGULAR, FOLDER, OTHER };
FileKind GetFileKind(const char* name);

// Sets the access and modification times of a file (seconds since 1970);
// 0 on success. Used by tools and tests that age or touch files.
int SetFileTimes(const char* name, std::int32_t modificationTime);
