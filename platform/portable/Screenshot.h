// Writes 0xAARRGGBB pixels (rows from the top) as an opaque picture in the
// format the file name's extension says: PNG, BMP or Targa, whole or not at
// all (platform/AtomicFile.h).
#pragma once

#include <cstdint>
#include <string>

// The extensions a screenshot's name may end in (any case), for messages.
#define SCREENSHOT_EXTENSIONS ".png, .bmp or .tga"

// Whether the name ends in one of them.
bool IsScreenshotName(const std::string& path);
// False with the reason in error when the file cannot be written, or when
// its name ends in no extension of a format written here.
bool WriteScreenshotFile(const char* path, const std::uint32_t* pixels, int width, int height, std::string& error);
