#include "creature/Genome.h"

#include "creature/Creature.h"
#include "engine/services/Random.h"

#include <algorithm>
#include <cmath>

void CCreature::AddRandomMember(CRandom& random)
{
    if (members.size() >= MAX_MEMBERS)
        return;
    for (int attempt = 0; attempt < RANDOM_MEMBER_TRIES; ++attempt) {
        const float a = random.RandomFraction() * TWO_PI;
        if (CanAddMember(a)) {
            CFin member;
            member.SetAngle(a);
            member.SetPower(random.RandomFraction() * MEMBER_POWER_RANGE + MEMBER_MIN_POWER);
            AddMember(member);
            return;
        }
    }
}

void CCreature::Mutate(CRandom& random, const MutationRates& rates)
{
    for (CFin& member : members)
        member.Mutate(random, rates.finChance);

    if (random.RandomFraction() <= rates.creatureChance) {
        switch (random.NextRandom() % 3) {
        case 0: {
            // The value is drawn before the channel.
            const float value = random.RandomFraction();
            colour[random.NextRandom() % 3] = value;
            break;
        }
        case 1: {
            const float u = random.RandomFraction();
            SetSize(size + (2.0f * u - 1.0f) * rates.sizeStep);
            break;
        }
        default:
            if (!members.empty() && random.NextRandom() % 2 == 0)
                members.pop_back();
            else
                AddRandomMember(random);
            break;
        }
    }
    UpdateWeight();
}

namespace {

float Blend(float a, float b, CRandom& random)
{
    const float u = random.RandomFraction();
    return (1.0f - u) * a + u * b;
}

} // namespace

void CCreature::Crossover(const CCreature& parentA, const CCreature& parentB, CRandom& random)
{
    SetDefaults();
    for (int channel = 0; channel < 3; ++channel)
        colour[channel] = Blend(parentA.colour[channel], parentB.colour[channel], random);
    colour[3] = 1.0f;
    // Stored directly: the energy cap follows at the next SetEnergy.
    size = Blend(parentA.size, parentB.size, random);

    const std::size_t countA = parentA.members.size();
    const std::size_t countB = parentB.members.size();
    const float blendedCount = Blend(static_cast<float>(countA), static_cast<float>(countB), random);
    const std::size_t count = static_cast<std::size_t>(std::floor(blendedCount + 0.5f));

    const auto usageLimit = static_cast<std::uint32_t>(
        std::floor(static_cast<float>(std::min(parentA.age, parentB.age)) * USAGE_THRESHOLD));
    for (std::size_t i = 0; i < count; ++i) {
        CFin candidate;
        if (i >= countA) {
            candidate = parentB.members[i];
        } else if (i >= countB) {
            candidate = parentA.members[i];
        } else {
            candidate = parentA.members[i];
            candidate.Recombine(parentA.members[i], parentB.members[i], parentA.age, parentB.age, random);
        }
        if (candidate.power > MEMBER_MIN_POWER || candidate.fireCount > usageLimit)
            AddMember(candidate);
    }
    UpdateWeight();
}
