#include "engine/services/Random.h"

std::uint32_t randomSeed = RANDOM_START_SEED;

int NextRandom()
{
    randomSeed = randomSeed * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    return static_cast<int>(randomSeed >> 16);
}

float RandomFraction() { return static_cast<float>(NextRandom()) * RANDOM_TO_FRACTION; }
