// Constants of the genetic operators of CCreature (AddRandomMember, Mutate,
// Crossover), which are members of the creature itself.
#pragma once

#include "creature/Member.h"

// Attempts to find a free rim angle for a random member.
constexpr int RANDOM_MEMBER_TRIES = 99;
// A creature-level change happens when the fraction draw is at most this.
constexpr float CREATURE_MUTATION_CHANCE = 0.02f;
// Largest size change by one mutation, either way.
constexpr float SIZE_MUTATION_STEP = 4.0f;
// Share of the younger parent's age a minimum-power member must have fired in
// to be inherited.
constexpr float USAGE_THRESHOLD = 0.0099999998f;

// What a birth's mutation uses: the chance of each fin's change, the chance
// of the creature-level change, and the largest size change.
struct MutationRates {
    float finChance = MEMBER_MUTATION_CHANCE;
    float creatureChance = CREATURE_MUTATION_CHANCE;
    float sizeStep = SIZE_MUTATION_STEP;
};
