// A private working folder for one fuzzing process: harnesses that feed the
// program's file loaders write each input there under a fixed name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

inline const std::filesystem::path& FuzzFolder()
{
    static const std::filesystem::path folder = [] {
        // A random name that nobody else holds: create_directory fails on an existing one.
        std::random_device random;
        std::filesystem::path made;
        do
            made = std::filesystem::temp_directory_path() / ("swimlab-fuzz-" + std::to_string(random()));
        while (!std::filesystem::create_directory(made));
        std::filesystem::current_path(made);
        return made;
    }();
    // Registered once the folder is built, so it runs before the folder's own
    // destructor (exit runs them in reverse order) and never reads a destroyed path.
    static const bool removedAtExit = std::atexit([] {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored); // Windows keeps a working folder
        std::filesystem::remove_all(FuzzFolder(), ignored);
    }) == 0;
    (void)removedAtExit;
    return folder;
}

// Writes bytes to name inside the fuzz folder (which becomes the working directory).
inline void WriteFuzzFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path path = FuzzFolder() / name;
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}
