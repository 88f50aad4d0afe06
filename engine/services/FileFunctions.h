// File functions of the engine: opening, existence and modification times,
// reading whole files, and building bounded file names. Names are relative
// to the working directory and may use "\" as separator.
#pragma once

#include "platform/Win32.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Buffer for file names built by the engine, terminator included.
constexpr std::size_t FILE_PATH_BUFFER = MAX_PATH;

// Low-level open, shared with every other reader and writer. Names longer
// than FILE_NAME_MAX characters do not open.
int OpenDescriptor(const char* name, int flags, int permission);
// The file can be opened for reading (directories cannot).
bool FileExists(const char* name);
// Seconds since 1970 of the last modification, or 0 when unknown.
std::int32_t FileModificationTime(const char* name);
// False when the time cannot be read (newTime untouched); else stores the
// time in newTime and tells whether it is later than previousTime.
bool FileChangedSince(const char* name, std::int32_t previousTime, std::int32_t* newTime);
// Reads the whole file into a new buffer of exactly its size (no terminator
// added). On failure data is null and size untouched.
bool LoadWholeFile(const char* name, std::unique_ptr<char[]>* data, std::size_t* size);
// LoadWholeFile on prefix + name + extension.
bool LoadFileParts(const char* prefix, const char* name, const char* extension, std::unique_ptr<char[]>* data,
                   std::size_t* size);
// prefix + name + extension into buffer, cut to bufferSize − 1 characters;
// a null part is empty.
void JoinFileName(char* buffer, std::size_t bufferSize, const char* prefix, const char* name, const char* extension);
// printf-style into buffer, cut to size − 1 characters and always terminated
// (a size of 0 writes nothing). Returns the formatter's result.
int FormatBounded(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
