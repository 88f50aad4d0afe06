#include "platform/portable/Screenshot.h"

#include "platform/AtomicFile.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <vector>

namespace {

void WriteToStream(void* stream, void* data, int size)
{
    std::fwrite(data, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(stream));
}

} // namespace

bool WritePngScreenshot(const char* path, const std::uint32_t* pixels, int width, int height, std::string& error)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        rgb[i * 3 + 0] = static_cast<unsigned char>(pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(pixels[i]);
    }
    CAtomicFile file(path);
    if (file.Stream() && stbi_write_png_to_func(WriteToStream, file.Stream(), width, height, 3, rgb.data(),
                                                width * 3) == 0) {
        error = std::string(path) + ": the picture cannot be encoded";
        return false;
    }
    return file.Commit(error);
}
