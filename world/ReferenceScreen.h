// The screen the images are made for: on it an image shows at its pixel size.
// The drawing scales textures by it, and the pond's extent in the tank
// follows from it.
#pragma once

#include <cstdint>

constexpr std::uint32_t REFERENCE_WIDTH = 800; // pixels
constexpr std::uint32_t REFERENCE_HEIGHT = 600;
