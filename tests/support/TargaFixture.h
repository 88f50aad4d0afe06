// Tiny Targa images built byte by byte, for texture and sprite tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace targa {

constexpr int TYPE_COLOUR_MAPPED = 1;
constexpr int TYPE_TRUE_COLOUR = 2;
constexpr int TYPE_GREY = 3;
constexpr int TYPE_TRUE_COLOUR_RLE = 10;
constexpr int ORIGIN_TOP = 0x20;

inline void Put16(std::string& out, int value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

inline std::string Header(int type, int width, int height, int bitsPerPixel, int descriptor, int mapLength = 0,
                          int mapBits = 0, int mapFirst = 0)
{
    std::string out;
    out += '\0';                                      // no image id
    out += static_cast<char>(mapLength > 0 ? 1 : 0); // colour map present
    out += static_cast<char>(type);
    Put16(out, mapFirst);
    Put16(out, mapLength);
    out += static_cast<char>(mapBits);
    Put16(out, 0); // x origin
    Put16(out, 0); // y origin
    Put16(out, width);
    Put16(out, height);
    out += static_cast<char>(bitsPerPixel);
    out += static_cast<char>(descriptor);
    return out;
}

// One pixel 0xAARRGGBB as the file stores it: blue, green, red (, alpha).
inline std::string Pixel(std::uint32_t argb, int bitsPerPixel)
{
    std::string out;
    out += static_cast<char>(argb & 0xFF);
    out += static_cast<char>((argb >> 8) & 0xFF);
    out += static_cast<char>((argb >> 16) & 0xFF);
    if (bitsPerPixel == 32)
        out += static_cast<char>(argb >> 24);
    return out;
}

// Uncompressed true colour; pixels row after row from the top.
inline std::string TrueColour(int width, int height, const std::vector<std::uint32_t>& pixels, int bitsPerPixel,
                              bool topOrigin)
{
    std::string out = Header(TYPE_TRUE_COLOUR, width, height, bitsPerPixel,
                             (topOrigin ? ORIGIN_TOP : 0) | (bitsPerPixel == 32 ? 8 : 0));
    for (int row = 0; row < height; ++row) {
        const int y = topOrigin ? row : height - 1 - row;
        for (int x = 0; x < width; ++x)
            out += Pixel(pixels[static_cast<std::size_t>(y) * width + x], bitsPerPixel);
    }
    return out;
}

// A solid 32-bit image.
inline std::string Solid(int width, int height, std::uint32_t argb)
{
    return TrueColour(width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb), 32,
                      true);
}

} // namespace targa
