// Writes 0xAARRGGBB pixels (rows from the top) as an opaque PNG file, whole or
// not at all (platform/AtomicFile.h).
#pragma once

#include <cstdint>
#include <string>

// False with the reason in error when the file cannot be written.
bool WritePngScreenshot(const char* path, const std::uint32_t* pixels, int width, int height, std::string& error);
