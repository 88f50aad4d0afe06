// SHA-256, for pinning pictures by a digest that any tool can recompute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
public:
    Sha256();
    void Add(const void* data, std::size_t size);
    void Add(const std::string& text) { Add(text.data(), text.size()); }
    // The digest as 64 lower-case hex digits; the object is used up.
    std::string HexDigest();

private:
    void Block(const std::uint8_t* block);

    std::uint32_t state[8];
    std::uint8_t pending[64];
    std::size_t pendingSize = 0;
    std::uint64_t totalBytes = 0;
};
