// A fresh temporary folder for one test; the test may enter it, and the
// previous working directory is restored when the folder goes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class TempFolder {
public:
    TempFolder()
    {
        // A random name that nobody else holds: create_directory fails on an existing one.
        std::random_device random;
        do
            path = std::filesystem::temp_directory_path() / ("swimlab-test-" + std::to_string(random()));
        while (!std::filesystem::create_directory(path));
        previous = std::filesystem::current_path();
    }
    // A folder that cannot be removed fails the test instead of staying behind
    // unnoticed.
    ~TempFolder()
    {
        std::filesystem::current_path(previous);
        std::error_code error;
        std::filesystem::remove_all(path, error);
        if (error)
            ADD_FAILURE() << "the temporary folder " << path.string() << " stays: " << error.message();
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    void Enter() const { std::filesystem::current_path(path); }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
    void Write(const std::string& name, const std::string& contents) const
    {
        std::filesystem::create_directories((path / name).parent_path());
        std::ofstream(path / name, std::ios::binary) << contents;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A text file the program wrote in text mode, its line breaks read back as
    // "\n" (they are "\r\n" on Windows).
    std::string ReadText(const std::string& name) const
    {
        std::ifstream in(path / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path path;

private:
    std::filesystem::path previous;
};
