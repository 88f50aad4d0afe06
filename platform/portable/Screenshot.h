// Writes 0xAARRGGBB pixels (rows from the top) as an opaque PNG file.
#pragma once

#include <cstdint>

bool WritePngScreenshot(const char* path, const std::uint32_t* pixels, int width, int height);
