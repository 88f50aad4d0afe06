// The program's only source of randomness: a linear congruential generator
// with a fixed start (or the one a run asks for), never reseeded while the
// world that owns it lives, so the same steps and user actions always breed
// the same populations.
#pragma once

#include <cstdint>

constexpr std::uint32_t RANDOM_START_SEED = 1;
constexpr std::uint32_t RANDOM_MULTIPLIER = 2147001325u; // 0x7FF8A3ED
constexpr std::uint32_t RANDOM_INCREMENT = 715136305u;   // 0x2AA01D31
// A result times this is a fraction in 0 … 1 inclusive (1 / 65535).
constexpr float RANDOM_TO_FRACTION = 0.000015259022f;

class CRandom {
public:
    // Advances the state one step and returns its upper 16 bits (0 … 65535).
    int NextRandom();
    // A fresh result times RANDOM_TO_FRACTION: 0 … 1 inclusive.
    float RandomFraction();

    // The generator's whole state: only the start of a run (a chosen seed)
    // and the loading of a save set it.
    std::uint32_t state = RANDOM_START_SEED;
};
