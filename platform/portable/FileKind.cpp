#include "platform/FileKind.h"

#include <filesystem>
#include <system_error>

FileKind KindOfFile(const char* path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    switch (status.type()) {
    case std::filesystem::file_type::regular: return FileKind::REGULAR;
    case std::filesystem::file_type::directory: return FileKind::FOLDER;
    case std::filesystem::file_type::not_found: return FileKind::MISSING;
    default: return FileKind::OTHER;
    }
}
