#include "engine/services/Random.h"

int CRandom::NextRandom()
{
    state = state * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    return static_cast<int>(state >> 16);
}

float CRandom::RandomFraction() { return static_cast<float>(NextRandom()) * RANDOM_TO_FRACTION; }
