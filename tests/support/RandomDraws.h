// An independent copy of the program's generator, so tests can predict the
// numbers an operation will draw and count how many it drew.
#pragma once

#include "engine/services/Random.h"

#include <cstdint>
#include <functional>

class ShadowRandom {
public:
    explicit ShadowRandom(std::uint32_t seed) : state(seed) {}
    int Next()
    {
        state = state * 2147001325u + 715136305u;
        return static_cast<int>(state >> 16);
    }
    float Fraction() { return Next() * 0.000015259022f; }
    std::uint32_t state;
};

// Number of draws that lead from seed `from` to the generator's current
// state, or -1 if it is not reached within `limit` draws.
inline int DrawsSince(const CRandom& random, std::uint32_t from, int limit = 10000)
{
    ShadowRandom shadow(from);
    for (int draws = 0; draws <= limit; ++draws) {
        if (shadow.state == random.state)
            return draws;
        shadow.Next();
    }
    return -1;
}

// The first seed from 1 on whose upcoming draws satisfy `wanted`.
inline std::uint32_t FindSeed(const std::function<bool(ShadowRandom&)>& wanted)
{
    for (std::uint32_t seed = 1;; ++seed) {
        ShadowRandom shadow(seed);
        if (wanted(shadow))
            return seed;
    }
}
