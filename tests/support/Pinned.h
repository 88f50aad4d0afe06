// The files in tests/pinned/ (see its README there): the tests check against
// them, and with SWIMLAB_UPDATE_PINNED set (scripts/update-pinned.sh) the
// pinning tests rewrite them instead.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline const std::filesystem::path PINNED_FOLDER = std::filesystem::path(SWIMLAB_SOURCE_DIR) / "tests" / "pinned";
// The FNV-1a hash (tests/Hash.h) of the state dump right after the first
// generation was bred, in hexadecimal.
constexpr const char* PINNED_POPULATION_FILE = "population-generation-1.fnv1a";

inline bool UpdatingPinned() { return std::getenv("SWIMLAB_UPDATE_PINNED") != nullptr; }

inline std::string ReadPinnedFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WritePinnedFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The pinned population hash; 0 (which no dump hashes to) when the file is
// missing or unreadable.
inline std::uint64_t PinnedPopulationHash()
{
    const std::string text = ReadPinnedFile(PINNED_FOLDER / PINNED_POPULATION_FILE);
    char* end = nullptr;
    const std::uint64_t hash = std::strtoull(text.c_str(), &end, 16);
    return end != text.c_str() && (*end == '\n' || *end == '\0') ? hash : 0;
}
