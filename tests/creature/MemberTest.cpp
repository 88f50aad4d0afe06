#include "tests/support/Fins.h"
#include "creature/Member.h"
#include "tests/support/RandomDraws.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

TEST(Member, NewFinHasFinDefaults)
{
    const CFin fin;

    EXPECT_EQ(fin.power, 1.0f);
    EXPECT_EQ(fin.angle, 0.0f);
    EXPECT_EQ(fin.offset.x, 0.0f);
    EXPECT_EQ(fin.offset.y, 0.0f);
    EXPECT_EQ(fin.offset.z, 0.0f);
    EXPECT_EQ(fin.waterEfficiency, 0.8f);
    EXPECT_EQ(fin.outsideEfficiency, 0.2f);
    EXPECT_TRUE(fin.strongWiggle);
    EXPECT_EQ(fin.fireCount, 0u);
    EXPECT_EQ(fin.activity, 0.0f);

    const CMember base;
    EXPECT_EQ(base.waterEfficiency, 0.0f);
    EXPECT_EQ(base.outsideEfficiency, 1.0f);
    EXPECT_FALSE(base.strongWiggle);
}

TEST(Member, SetPowerClampsToItsRange)
{
    const struct {
        float in, out;
    } cases[] = {
        {5.0f, 2.0f}, {2.0f, 2.0f}, {1.5f, 1.5f}, {0.1f, 0.1f}, {0.0999f, 0.1f},
        {0.0f, 0.1f}, {-1.0f, 0.1f}, {std::numeric_limits<float>::quiet_NaN(), 0.1f},
    };
    for (const auto& c : cases) {
        CFin fin;
        fin.SetPower(c.in);
        EXPECT_EQ(fin.power, c.out) << "SetPower(" << c.in << ")";
    }
}

TEST(Member, SetAngleSetsOffsetOnTheRim)
{
    CFin fin;
    fin.SetAngle(1.5707964f);
    EXPECT_NEAR(fin.offset.x, 0.0f, 1e-8f);
    EXPECT_FLOAT_EQ(fin.offset.y, 0.014f);
    EXPECT_EQ(fin.offset.z, 0.0f);
    EXPECT_EQ(fin.angle, 1.5707964f);
    fin.SetAngle(3.1415927f);
    EXPECT_FLOAT_EQ(fin.offset.x, -0.014f);
    EXPECT_NEAR(fin.offset.y, 0.0f, 1e-8f);
}

TEST(Member, ThrustPushesTowardsTheCentreAndCostsFullPower)
{
    const struct {
        float angle, power, outside;
        float fx, fy, cost;
    } cases[] = {
        {0.0f, 1.0f, 0.0f, -0.8f, 0.0f, 1.0f},
        {0.0f, 1.0f, 1.0f, -0.2f, 0.0f, 1.0f},
        {0.0f, 2.0f, 0.0f, -1.6f, 0.0f, 2.0f},
        {1.5707964f, 0.5f, 1.0f, 0.0f, -0.1f, 0.5f},
        {3.1415927f, 1.0f, 0.0f, 0.8f, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        CFin fin = FinAt(c.angle, c.power);
        fin.fireCount = 3;
        fin.activity = 0.4f;
        D3DXVECTOR3 force;
        float cost = -1.0f;
        fin.Thrust(c.outside, &force, &cost);
        EXPECT_NEAR(force.x, c.fx, 1e-6f) << "angle " << c.angle;
        EXPECT_NEAR(force.y, c.fy, 1e-6f) << "angle " << c.angle;
        EXPECT_EQ(force.z, 0.0f);
        EXPECT_EQ(cost, c.cost);
        EXPECT_EQ(fin.fireCount, 4u);
        EXPECT_FLOAT_EQ(fin.activity, 0.6f);
    }
}

TEST(Member, ThrustClampsEfficiencyAndCostsEvenWithoutPush)
{
    CMember member;
    member.SetAngle(0.0f);
    member.SetPower(1.5f);
    D3DXVECTOR3 force;
    float cost = 0.0f;
    member.Thrust(0.0f, &force, &cost); // base member: no efficiency in the water
    EXPECT_EQ(force.x, 0.0f);
    EXPECT_EQ(cost, 1.5f);

    member.outsideEfficiency = 3.0f;
    member.Thrust(1.0f, &force, &cost);
    EXPECT_FLOAT_EQ(force.x, -1.5f);
    member.outsideEfficiency = -2.0f;
    member.Thrust(1.0f, &force, &cost);
    EXPECT_EQ(force.x, 0.0f);
}

// The child takes one parent's angle, each parent's for some seeds, and a
// power between the parents' powers as adjusted by how often they fired.
TEST(Member, RecombineBlendsUseAdjustedPowersWithTwoDraws)
{
    CRandom random;
    const CFin a = FinAt(0.5f, 1.0f, 50);  // fired in half of 100 steps: 1.0
    const CFin b = FinAt(2.5f, 1.5f, 25);  // a quarter of 100 steps: 1.25
    int fromA = 0, fromB = 0;
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 12345u}) {
        random.state = seed;
        CFin child = FinAt(4.0f, 0.3f, 9);
        child.activity = 1.0f;
        child.Recombine(a, b, 100, 100, random);
        EXPECT_EQ(DrawsSince(random, seed), 2);
        fromA += child.angle == a.angle;
        fromB += child.angle == b.angle;
        EXPECT_GE(child.power, 1.0f) << seed;
        EXPECT_LE(child.power, 1.25f) << seed;
        EXPECT_EQ(child.fireCount, 0u);
        EXPECT_EQ(child.activity, 0.0f);
        EXPECT_EQ(child.waterEfficiency, 0.8f);
    }
    EXPECT_EQ(fromA + fromB, 8);
    EXPECT_GT(fromA, 0);
    EXPECT_GT(fromB, 0);
}

TEST(Member, RecombineClampsTheBlend)
{
    CRandom random;
    const struct {
        float power;
        std::uint32_t fireCount, age;
        float result;
    } cases[] = {
        {2.0f, 200, 200, 2.0f}, // 2.5 before the clamp
        {0.1f, 0, 200, 0.1f},   // -0.4 before the clamp
    };
    for (const auto& c : cases) {
        random.state = 77;
        const CFin parent = FinAt(1.0f, c.power, c.fireCount);
        CFin child;
        child.Recombine(parent, parent, c.age, c.age, random);
        EXPECT_EQ(child.power, c.result);
        EXPECT_EQ(child.angle, 1.0f);
    }
}

TEST(Member, RecombineOfParentsAgedZeroCountsThemAsNeverFired)
{
    CRandom random;
    // A creature held through a whole generation never ages.
    const CFin a = FinAt(0.5f, 1.5f, 0);
    const CFin b = FinAt(1.5f, 1.5f, 0);
    random.state = 5;
    CFin child;
    child.Recombine(a, b, 0, 0, random);
    EXPECT_FLOAT_EQ(child.power, 1.0f);
    EXPECT_FALSE(std::isnan(child.power));

    // Beside a parent of age 100 whose adjusted power is also 1.0.
    const CFin c = FinAt(1.5f, 1.2f, 30);
    random.state = 6;
    child.Recombine(a, c, 0, 100, random);
    EXPECT_FLOAT_EQ(child.power, 1.0f);
}

TEST(Member, MutateDrawsOneNumberOrThree)
{
    CRandom random;
    const CFin original = FinAt(1.0f, 1.0f);
    // Whether a member mutates and how is decided by its first two draws.
    const std::uint32_t quiet = FindSeed([](ShadowRandom& r) { return r.Next() > 2184; });
    const std::uint32_t newPower =
        FindSeed([](ShadowRandom& r) { return r.Next() <= 2184 && r.Next() % 2 == 0; });
    const std::uint32_t newAngle =
        FindSeed([](ShadowRandom& r) { return r.Next() <= 2184 && r.Next() % 2 == 1; });

    CFin fin = original;
    random.state = quiet;
    fin.Mutate(random, MEMBER_MUTATION_CHANCE);
    EXPECT_EQ(DrawsSince(random, quiet), 1);
    EXPECT_EQ(fin.power, original.power);
    EXPECT_EQ(fin.angle, original.angle);

    ShadowRandom shadow(newPower);
    shadow.Next();
    shadow.Next();
    const float power = shadow.Fraction() * 1.9f + 0.1f;
    random.state = newPower;
    fin.Mutate(random, MEMBER_MUTATION_CHANCE);
    EXPECT_EQ(DrawsSince(random, newPower), 3);
    EXPECT_EQ(fin.power, power);
    EXPECT_EQ(fin.angle, original.angle);

    shadow = ShadowRandom(newAngle);
    shadow.Next();
    shadow.Next();
    const float angle = shadow.Fraction() * 6.2831855f;
    fin = original;
    random.state = newAngle;
    fin.Mutate(random, MEMBER_MUTATION_CHANCE);
    EXPECT_EQ(DrawsSince(random, newAngle), 3);
    EXPECT_EQ(fin.angle, angle);
    EXPECT_FLOAT_EQ(fin.offset.x, std::cos(angle) * 0.014f);
    EXPECT_EQ(fin.power, original.power);
}

TEST(Member, MutationChanceEndsAtDraw2184)
{
    CRandom random;
    for (const int draw : {2184, 2185}) {
        const std::uint32_t seed = FindSeed([draw](ShadowRandom& r) { return r.Next() == draw; });
        random.state = seed;
        CFin fin = FinAt(1.0f, 1.0f);
        fin.Mutate(random, MEMBER_MUTATION_CHANCE);
        EXPECT_EQ(DrawsSince(random, seed), draw == 2184 ? 3 : 1) << "first draw " << draw;
    }
}

} // namespace
