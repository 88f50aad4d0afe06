// Writes uncompressed 32-bit Targa images (top-left origin, 8 alpha bits):
// the simplest form every loader reads, and byte-for-byte reproducible.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An image of width × height pixels, row after row from the top, each pixel
// four bytes red, green, blue, alpha.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}
    std::uint8_t* At(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// False when the file cannot be written.
bool WriteTarga(const std::string& path, const RgbaImage& image);
