// A private working folder for one fuzzing process: harnesses that feed the
// program's file loaders write each input there under a fixed name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

inline const std::filesystem::path& FuzzFolder()
{
    static const std::filesystem::path folder = [] {
        char pattern[] = "/tmp/swimlab-fuzz-XXXXXX";
        const std::filesystem::path made = mkdtemp(pattern);
        std::filesystem::current_path(made);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FuzzFolder(), ignored);
        });
        return made;
    }();
    return folder;
}

// Writes bytes to name inside the fuzz folder (which becomes the working directory).
inline void WriteFuzzFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path path = FuzzFolder() / name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}
