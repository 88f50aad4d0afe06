#include "tests/support/Picture.h"

// A private copy of the decoder for the screenshot formats: the engine's own
// is built for Targa only.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

Picture::Picture(const std::string& path)
{
    int channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
    if (!pixels)
        return;
    rgb.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = (std::uint32_t{pixels[i * 3]} << 16) | (std::uint32_t{pixels[i * 3 + 1]} << 8) | pixels[i * 3 + 2];
    stbi_image_free(pixels);
}

int Picture::Count(std::uint32_t colour, int x0, int y0, int x1, int y1) const
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += At(x, y) == colour ? 1 : 0;
    return n;
}

int Picture::CountGrey(int low, int high, int x0, int y0, int x1, int y1) const
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t c = At(x, y);
            const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF),
                      b = static_cast<int>(c & 0xFF);
            n += (r == g && g == b && r >= low && r <= high) ? 1 : 0;
        }
    return n;
}
