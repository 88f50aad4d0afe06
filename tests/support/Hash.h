// The 64-bit FNV-1a hash the tests pin whole state dumps with: short to
// write down, and any changed byte changes it.
#pragma once

#include <cstdint>
#include <string>

inline std::uint64_t Fnv1a(const std::string& bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return hash;
}
