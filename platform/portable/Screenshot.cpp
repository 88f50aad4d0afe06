#include "platform/portable/Screenshot.h"

#include "platform/AtomicFile.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cctype>
#include <vector>

namespace {

enum class Format { NONE, PNG, BMP, TGA };

Format FormatOf(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return Format::NONE;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "png" ? Format::PNG : extension == "bmp" ? Format::BMP : extension == "tga" ? Format::TGA
                                                                                                     : Format::NONE;
}

void WriteToStream(void* stream, void* data, int size)
{
    std::fwrite(data, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(stream));
}

} // namespace

bool IsScreenshotName(const std::string& path) { return FormatOf(path) != Format::NONE; }

bool WriteScreenshotFile(const char* path, const std::uint32_t* pixels, int width, int height, std::string& error)
{
    const Format format = FormatOf(path);
    if (format == Format::NONE) {
        error = std::string(path) + ": the name must end in " SCREENSHOT_EXTENSIONS;
        return false;
    }
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        rgb[i * 3 + 0] = static_cast<unsigned char>(pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(pixels[i]);
    }
    CAtomicFile file(path);
    if (file.Stream()) {
        const int written =
            format == Format::PNG
                ? stbi_write_png_to_func(WriteToStream, file.Stream(), width, height, 3, rgb.data(), width * 3)
            : format == Format::BMP ? stbi_write_bmp_to_func(WriteToStream, file.Stream(), width, height, 3, rgb.data())
                                    : stbi_write_tga_to_func(WriteToStream, file.Stream(), width, height, 3, rgb.data());
        if (written == 0) {
            error = std::string(path) + ": the picture cannot be encoded";
            return false;
        }
    }
    return file.Commit(error);
}
