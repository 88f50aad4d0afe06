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

// The default run's state dump right after the first generation was bred
// (--frames 12000). Any change of the simulation's behaviour, draw by draw or
// float by float, changes it: update it only deliberately, saying why.
constexpr std::uint64_t FIRST_GENERATION_DUMP_HASH = 0xdcc47bdce7261d1eull;
