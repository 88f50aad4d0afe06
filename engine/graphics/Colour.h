// Colour channels between the float form (0 … 1) and 8-bit ARGB words.
#pragma once

#include <cstdint>

// 0 … 1 to 0 … 255, rounded to nearest; below 0 (and NaN) gives 0, above 1 gives 255.
std::uint32_t ChannelByte(float c);
