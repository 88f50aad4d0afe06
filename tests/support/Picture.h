// A screenshot (PNG, BMP or Targa) read back for pixel checks: RGB pixels, 0xRRGGBB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    explicit Picture(const std::string& path);
    bool Loaded() const { return !rgb.empty(); }
    std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
    // How many pixels of the rectangle [x0, x1) × [y0, y1) have this colour.
    int Count(std::uint32_t colour, int x0, int y0, int x1, int y1) const;
    // How many pixels of the rectangle are a grey (r = g = b) from low to high.
    int CountGrey(int low, int high, int x0, int y0, int x1, int y1) const;

    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
};
