#include "tests/support/Fins.h"
#include "creature/Creature.h"
#include "creature/Genome.h"
#include "tests/support/RandomDraws.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

CCreature WithMembers(const std::vector<float>& angles, float power = 1.0f)
{
    CCreature c;
    for (const float angle : angles)
        c.AddMember(FinAt(angle, power));
    return c;
}

float ClampPower(float p)
{
    return p > 2.0f ? 2.0f : (p >= 0.1f ? p : 0.1f);
}

// Draws that pass `members` quiet member mutations and then reach the
// creature-level change `kind` (or none when kind is -1).
bool MembersQuietThen(ShadowRandom& r, int members, int kind)
{
    for (int i = 0; i < members; ++i)
        if (r.Next() <= 2184)
            return false;
    const bool change = r.Fraction() <= 0.02f;
    if (kind < 0)
        return !change;
    return change && r.Next() % 3 == kind;
}

TEST(Genome, AddRandomMemberOnAFullCreatureDrawsNothing)
{
    CRandom random;
    CCreature c;
    for (int i = 0; i < 16; ++i)
        c.AddMember(FinAt(i * 0.39f, 1.0f));
    random.state = 99;
    c.AddRandomMember(random);
    EXPECT_EQ(random.state, 99u);
    EXPECT_EQ(c.members.size(), 16u);
}

TEST(Genome, AddRandomMemberDrawsAngleThenPowerAndRetriesTakenAngles)
{
    CRandom random;
    // Two angle draws far enough apart for the second to be free.
    const std::uint32_t seed = FindSeed([](ShadowRandom& r) {
        const float first = r.Fraction();
        r.Next();
        return std::fabs(first - r.Fraction()) > 0.1f;
    });
    ShadowRandom shadow(seed);
    const float firstAngle = shadow.Fraction() * 6.2831855f;
    const float firstPower = shadow.Fraction() * 1.9f + 0.1f;

    CCreature empty;
    random.state = seed;
    empty.AddRandomMember(random);
    EXPECT_EQ(DrawsSince(random, seed), 2);
    ASSERT_EQ(empty.members.size(), 1u);
    EXPECT_EQ(empty.members[0].angle, firstAngle);
    EXPECT_EQ(empty.members[0].power, firstPower);
    EXPECT_FLOAT_EQ(empty.members[0].offset.y, std::sin(firstAngle) * 0.014f);

    // With the first angle taken, that try costs one draw and the next succeeds.
    shadow = ShadowRandom(seed);
    shadow.Next();
    const float secondAngle = shadow.Fraction() * 6.2831855f;
    const float secondPower = shadow.Fraction() * 1.9f + 0.1f;
    CCreature taken = WithMembers({firstAngle});
    ASSERT_TRUE(taken.CanAddMember(secondAngle));
    random.state = seed;
    taken.AddRandomMember(random);
    EXPECT_EQ(DrawsSince(random, seed), 3);
    ASSERT_EQ(taken.members.size(), 2u);
    EXPECT_EQ(taken.members[1].angle, secondAngle);
    EXPECT_EQ(taken.members[1].power, secondPower);
}

TEST(Genome, MutateWithoutCreatureChangeDrawsOncePerMemberAndOnce)
{
    CRandom random;
    const CCreature original = WithMembers({0.5f, 1.5f, 2.5f});
    const std::uint32_t seed = FindSeed([](ShadowRandom& r) { return MembersQuietThen(r, 3, -1); });
    CCreature c = original;
    random.state = seed;
    c.Mutate(random, MutationRates{});
    EXPECT_EQ(DrawsSince(random, seed), 4);
    ASSERT_EQ(c.members.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c.members[i].angle, original.members[i].angle);
        EXPECT_EQ(c.members[i].power, original.members[i].power);
    }
    EXPECT_EQ(c.size, original.size);
    EXPECT_EQ(c.colour[0], 1.0f);
}

TEST(Genome, MutateColourDrawsTheValueBeforeTheChannel)
{
    CRandom random;
    const std::uint32_t seed = FindSeed([](ShadowRandom& r) { return MembersQuietThen(r, 1, 0); });
    ShadowRandom shadow(seed);
    MembersQuietThen(shadow, 1, 0);
    const float value = shadow.Fraction();
    const int channel = shadow.Next() % 3;

    CCreature c = WithMembers({1.0f});
    random.state = seed;
    c.Mutate(random, MutationRates{});
    EXPECT_EQ(random.state, shadow.state);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.colour[i], i == channel ? value : 1.0f) << "channel " << i;
}

TEST(Genome, MutateSizeMovesAtMostFourAndClamps)
{
    CRandom random;
    const struct {
        float start;
        bool grow; // search for a draw that moves the size by more than 2 this way
        float lowest, highest;
    } cases[] = {
        {9.0f, true, 10.0f, 10.0f},
        {1.0f, false, 0.2f, 0.2f},
        {5.0f, true, 7.0f, 9.0f},
        {5.0f, false, 1.0f, 3.0f},
    };
    for (const auto& c : cases) {
        const bool grow = c.grow;
        const std::uint32_t seed = FindSeed([grow](ShadowRandom& r) {
            if (!MembersQuietThen(r, 0, 1))
                return false;
            const float u = r.Fraction();
            return grow ? u > 0.75f : u < 0.25f;
        });
        ShadowRandom shadow(seed);
        MembersQuietThen(shadow, 0, 1);
        const float u = shadow.Fraction();
        float expected = c.start + (2.0f * u - 1.0f) * 4.0f;
        expected = std::clamp(expected, 0.2f, 10.0f);

        CCreature creature;
        creature.SetSize(c.start);
        random.state = seed;
        creature.Mutate(random, MutationRates{});
        EXPECT_EQ(random.state, shadow.state);
        EXPECT_EQ(creature.size, expected) << "from " << c.start;
        EXPECT_GE(creature.size, c.lowest);
        EXPECT_LE(creature.size, c.highest);
        EXPECT_EQ(creature.weight, creature.size);
        EXPECT_LE(creature.energy, 20000.0f * creature.size);
    }
}

TEST(Genome, MutateMembersRemovesTheLastOrAddsOne)
{
    CRandom random;
    const CCreature original = WithMembers({0.5f, 1.5f, 2.5f});
    const std::uint32_t removing =
        FindSeed([](ShadowRandom& r) { return MembersQuietThen(r, 3, 2) && r.Next() % 2 == 0; });
    CCreature c = original;
    random.state = removing;
    c.Mutate(random, MutationRates{});
    EXPECT_EQ(DrawsSince(random, removing), 6);
    ASSERT_EQ(c.members.size(), 2u);
    EXPECT_EQ(c.members[0].angle, 0.5f);
    EXPECT_EQ(c.members[1].angle, 1.5f);

    const std::uint32_t adding =
        FindSeed([](ShadowRandom& r) { return MembersQuietThen(r, 3, 2) && r.Next() % 2 == 1; });
    ShadowRandom shadow(adding);
    MembersQuietThen(shadow, 3, 2);
    shadow.Next();
    const float angle = shadow.Fraction() * 6.2831855f;
    c = original;
    random.state = adding;
    c.Mutate(random, MutationRates{});
    ASSERT_EQ(c.members.size(), original.CanAddMember(angle) ? 4u : 3u);
    EXPECT_EQ(c.members.back().angle, original.CanAddMember(angle) ? angle : 2.5f);

    // Without members there is no parity draw: the next draws are the new member's.
    const std::uint32_t bare = FindSeed([](ShadowRandom& r) { return MembersQuietThen(r, 0, 2); });
    shadow = ShadowRandom(bare);
    MembersQuietThen(shadow, 0, 2);
    const float bareAngle = shadow.Fraction() * 6.2831855f;
    const float barePower = shadow.Fraction() * 1.9f + 0.1f;
    CCreature empty;
    random.state = bare;
    empty.Mutate(random, MutationRates{});
    EXPECT_EQ(random.state, shadow.state);
    ASSERT_EQ(empty.members.size(), 1u);
    EXPECT_EQ(empty.members[0].angle, bareAngle);
    EXPECT_EQ(empty.members[0].power, barePower);
}

CCreature MakeParent(const std::vector<float>& angles, float red, float size, std::uint32_t age)
{
    CCreature c = WithMembers(angles, 1.2f);
    for (std::size_t i = 0; i < c.members.size(); ++i)
        c.members[i].fireCount = static_cast<std::uint32_t>(age / (i + 2));
    c.colour[0] = red;
    c.colour[1] = red * 0.5f;
    c.colour[2] = 1.0f - red;
    c.colour[3] = 0.5f; // never inherited
    c.SetSize(size);
    c.age = age;
    return c;
}

TEST(Genome, CrossoverOfThreeAndSevenMembersFollowsTheDrawOrder)
{
    CRandom random;
    const CCreature a = MakeParent({0.5f, 1.0f, 1.5f}, 0.2f, 0.8f, 100);
    const CCreature b = MakeParent({2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f}, 0.9f, 1.3f, 300);
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 1000u, 31337u}) {
        ShadowRandom shadow(seed);
        float colour[3];
        for (int i = 0; i < 3; ++i) {
            const float u = shadow.Fraction();
            colour[i] = (1.0f - u) * a.colour[i] + u * b.colour[i];
        }
        float u = shadow.Fraction();
        const float size = (1.0f - u) * a.size + u * b.size;
        u = shadow.Fraction();
        const int count = static_cast<int>(std::floor((1.0f - u) * 3.0f + u * 7.0f + 0.5f));
        std::vector<CFin> expected;
        for (int i = 0; i < count; ++i) {
            if (i >= 3) {
                expected.push_back(b.members[i]);
                continue;
            }
            const CFin& ma = a.members[i];
            const CFin& mb = b.members[i];
            const float angle = shadow.Next() % 2 == 0 ? ma.angle : mb.angle;
            const float pA = ma.power + static_cast<float>(ma.fireCount) / 100.0f - 0.5f;
            const float pB = mb.power + static_cast<float>(mb.fireCount) / 300.0f - 0.5f;
            const float w = shadow.Fraction();
            expected.push_back(FinAt(angle, ClampPower((1.0f - w) * pA + w * pB)));
        }

        CCreature child;
        child.AddMember(FinAt(6.0f, 1.0f)); // overwritten
        random.state = seed;
        child.Crossover(a, b, random);
        SCOPED_TRACE(seed);
        EXPECT_EQ(random.state, shadow.state);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(child.colour[i], colour[i]);
        EXPECT_EQ(child.colour[3], 1.0f);
        EXPECT_EQ(child.size, size);
        EXPECT_EQ(child.weight, size);
        EXPECT_GE(count, 3);
        EXPECT_LE(count, 7);
        ASSERT_EQ(child.members.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(child.members[i].angle, expected[i].angle) << "member " << i;
            EXPECT_EQ(child.members[i].power, expected[i].power) << "member " << i;
            EXPECT_EQ(child.members[i].fireCount, 0u);
        }
        EXPECT_EQ(child.energy, 10000.0f);
        EXPECT_EQ(child.age, 0u);
        EXPECT_EQ(child.finishTime, 3.4028235e38f);
    }
}

TEST(Genome, CrossoverWithItselfAdjustsPowersByUseAndDropsSpentMembers)
{
    CRandom random;
    CCreature parent;
    parent.AddMember(FinAt(0.5f, 1.0f));
    parent.AddMember(FinAt(2.0f, 1.0f));
    parent.AddMember(FinAt(4.0f, 0.5f));
    parent.members[0].fireCount = 100; // every step: +0.5
    parent.members[1].fireCount = 50;  // half the steps: +0
    parent.members[2].fireCount = 0;   // never: 0.5 - 0.5 ends at the minimum
    parent.age = 100;
    parent.colour[0] = 0.3f;
    parent.SetSize(1.7f);

    random.state = 8;
    CCreature child;
    child.Crossover(parent, parent, random);
    EXPECT_FLOAT_EQ(child.colour[0], 0.3f);
    EXPECT_FLOAT_EQ(child.size, 1.7f);
    ASSERT_EQ(child.members.size(), 2u);
    EXPECT_EQ(child.members[0].angle, 0.5f);
    EXPECT_FLOAT_EQ(child.members[0].power, 1.5f);
    EXPECT_EQ(child.members[1].angle, 2.0f);
    EXPECT_FLOAT_EQ(child.members[1].power, 1.0f);
    EXPECT_EQ(DrawsSince(random, 8), 5 + 2 * 3);
}

TEST(Genome, CopiedMinimumPowerMemberNeedsMoreThanOnePercentUse)
{
    CRandom random;
    // The younger parent's age sets the bar: ⌊age × 0.0099999998⌋ in float,
    // 120 for 12000 and 1 for 100.
    const struct {
        std::uint32_t ageA, ageB, fireCount;
        bool inherited;
    } cases[] = {
        {12000, 12000, 119, false}, {12000, 12000, 120, false}, {12000, 12000, 121, true},
        {100, 12000, 1, false},     {12000, 100, 2, true},
    };
    // Colours, size, then the member count: u ≥ 0.5 rounds 0 and 1 members up to 1.
    const std::uint32_t seed = FindSeed([](ShadowRandom& r) {
        for (int i = 0; i < 4; ++i)
            r.Next();
        return r.Fraction() >= 0.5f;
    });
    for (const auto& c : cases) {
        CCreature a;
        a.age = c.ageA;
        CCreature b;
        b.AddMember(FinAt(1.0f, 0.1f));
        b.members[0].fireCount = c.fireCount;
        b.age = c.ageB;
        random.state = seed;
        CCreature child;
        child.Crossover(a, b, random);
        ASSERT_EQ(child.members.size(), c.inherited ? 1u : 0u)
            << "ages " << c.ageA << ", " << c.ageB << ", fired " << c.fireCount;
        if (c.inherited) {
            EXPECT_EQ(child.members[0].power, 0.1f);
            EXPECT_EQ(child.members[0].fireCount, 0u);
        }
    }
}

TEST(Genome, CrossoverChildKeepsFullEnergyWhateverItsSize)
{
    CRandom random;
    CCreature small;
    small.SetSize(0.3f);
    random.state = 3;
    CCreature child;
    child.Crossover(small, small, random);
    EXPECT_FLOAT_EQ(child.size, 0.3f);
    EXPECT_EQ(child.energy, 10000.0f);
    child.SetEnergy(child.energy);
    EXPECT_FLOAT_EQ(child.energy, 6000.0f);
}

} // namespace
