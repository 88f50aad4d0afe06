#include "TargaWriter.h"

#include <cstdio>

namespace {

constexpr std::uint8_t TGA_UNCOMPRESSED_TRUECOLOUR = 2;
constexpr std::uint8_t TGA_BITS_PER_PIXEL = 32;
// Bits 0-3: alpha bits per pixel; bit 5: first row is the top row.
constexpr std::uint8_t TGA_DESCRIPTOR_TOP_LEFT_ALPHA8 = 0x28;
constexpr int TGA_HEADER_SIZE = 18;

void PutLittle16(std::uint8_t* out, int value)
{
    out[0] = static_cast<std::uint8_t>(value & 0xFF);
    out[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

} // namespace

bool WriteTarga(const std::string& path, const RgbaImage& image)
{
    std::uint8_t header[TGA_HEADER_SIZE] = {};
    header[2] = TGA_UNCOMPRESSED_TRUECOLOUR;
    PutLittle16(header + 12, image.width);
    PutLittle16(header + 14, image.height);
    header[16] = TGA_BITS_PER_PIXEL;
    header[17] = TGA_DESCRIPTOR_TOP_LEFT_ALPHA8;

    // Targa stores blue, green, red, alpha.
    std::vector<std::uint8_t> body(image.pixels.size());
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        body[i + 0] = image.pixels[i + 2];
        body[i + 1] = image.pixels[i + 1];
        body[i + 2] = image.pixels[i + 0];
        body[i + 3] = image.pixels[i + 3];
    }

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
              std::fwrite(body.data(), 1, body.size(), file) == body.size();
    return std::fclose(file) == 0 && ok;
}
