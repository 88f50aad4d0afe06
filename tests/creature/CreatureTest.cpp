#include <gtest/gtest.h>

#include "tests/support/Fins.h"

#include "creature/Creature.h"

namespace {

TEST(Creature, NewCreatureIsAWhiteOpaqueStartState)
{
    const CCreature c;
    for (const float channel : c.colour)
        EXPECT_EQ(channel, 1.0f);
    EXPECT_EQ(c.size, 1.0f);
    EXPECT_EQ(c.weight, 1.0f);
    EXPECT_EQ(c.energy, 10000.0f);
    EXPECT_TRUE(c.members.empty());
    EXPECT_GE(c.members.capacity(), 16u);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(c.transform.m[row][col], identity.m[row][col]);
    EXPECT_EQ(c.heading, 0.0f);
    EXPECT_EQ(c.turnRate, 0.0f);
    EXPECT_EQ(c.velocity.x, 0.0f);
    EXPECT_EQ(c.velocity.y, 0.0f);
    EXPECT_EQ(c.velocity.z, 0.0f);
    EXPECT_EQ(c.age, 0u);
    EXPECT_EQ(c.goalIndex, 0u);
    EXPECT_FALSE(c.finished);
    EXPECT_FALSE(c.held);
    EXPECT_EQ(c.finishTime, 3.4028235e38f);
    EXPECT_EQ(c.Radius(), 0.05f);
}

TEST(Creature, SizeAndEnergyClampsAndCaps)
{
    const struct {
        float startEnergy, size, energy; // energy set after the size
        float wantSize, wantEnergy;
    } cases[] = {
        {10000.0f, 0.1f, 10000.0f, 0.2f, 4000.0f},
        {10000.0f, 50.0f, 10000.0f, 10.0f, 10000.0f},
        {10000.0f, 0.2f, 10000.0f, 0.2f, 4000.0f},
        {10000.0f, 1.0f, 30000.0f, 1.0f, 20000.0f},
        {10000.0f, 0.5f, 30000.0f, 0.5f, 10000.0f},
        {10000.0f, 10.0f, 30000.0f, 10.0f, 20000.0f},
        {10000.0f, 1.0f, -3.0f, 1.0f, -3.0f},
        {10000.0f, 0.2f, 0.0f, 0.2f, 0.0f},
    };
    for (const auto& c : cases) {
        CCreature creature;
        creature.SetEnergy(c.startEnergy);
        creature.SetSize(c.size);
        creature.SetEnergy(c.energy);
        EXPECT_EQ(creature.size, c.wantSize) << "size " << c.size << " energy " << c.energy;
        EXPECT_EQ(creature.weight, c.wantSize);
        EXPECT_EQ(creature.energy, c.wantEnergy) << "size " << c.size << " energy " << c.energy;
    }
}

TEST(Creature, ShrinkingCapsEnergyButGrowingNeverRaisesIt)
{
    CCreature c;
    c.SetSize(0.3f);
    EXPECT_FLOAT_EQ(c.energy, 6000.0f);
    c.SetSize(5.0f);
    EXPECT_FLOAT_EQ(c.energy, 6000.0f);
    c.SetEnergy(-10.0f);
    c.SetSize(0.2f);
    EXPECT_EQ(c.energy, -10.0f); // a dead creature stays dead
}

TEST(Creature, CanAddMemberMeasuresAroundTheCircle)
{
    const struct {
        float existing, candidate;
        bool allowed;
    } cases[] = {
        {6.2657f, 0.01745f, false},   // 359 and 1 degrees: 2 degrees apart across the wrap
        {6.2657f, 0.0872f, true},     // 6 degrees across the wrap
        {0.01745f, 6.2657f, false},   // the same, the other way round
        {0.06981317f, 0.0f, true},    // exactly 4 degrees is allowed
        {0.06981317f, 0.0000001f, false},
        {3.0f, 3.0f, false},
        {1.0f, 4.0f, true},
    };
    for (const auto& c : cases) {
        CCreature creature;
        ASSERT_TRUE(creature.AddMember(FinAt(c.existing)));
        EXPECT_EQ(creature.CanAddMember(c.candidate), c.allowed)
            << "member at " << c.existing << ", candidate " << c.candidate;
    }
}

TEST(Creature, AddMemberRefusesCloseOrSeventeenthMembersAndClearsCounters)
{
    CCreature c;
    const float* capacityProbe = nullptr;
    for (int i = 0; i < 16; ++i) {
        CFin fin = FinAt(i * 0.39f, 0.5f + i * 0.1f);
        fin.fireCount = 7;
        fin.activity = 1.2f;
        ASSERT_TRUE(c.AddMember(fin)) << i;
        if (i == 0)
            capacityProbe = &c.members[0].angle;
    }
    EXPECT_EQ(&c.members[0].angle, capacityProbe); // room reserved: no reallocation
    for (const CFin& fin : c.members) {
        EXPECT_EQ(fin.fireCount, 0u);
        EXPECT_EQ(fin.activity, 0.0f);
    }
    EXPECT_FALSE(c.CanAddMember(6.2f));
    EXPECT_FALSE(c.AddMember(FinAt(6.2f)));
    EXPECT_EQ(c.members.size(), 16u);

    CCreature d;
    d.AddMember(FinAt(1.0f));
    EXPECT_FALSE(d.AddMember(FinAt(1.05f)));
    EXPECT_EQ(d.members.size(), 1u);
}

TEST(Creature, AdvanceGoalStopsAtTheLastGoal)
{
    CCreature c;
    EXPECT_FALSE(c.AdvanceGoal(1));
    EXPECT_EQ(c.goalIndex, 0u);

    EXPECT_TRUE(c.AdvanceGoal(3));
    EXPECT_TRUE(c.AdvanceGoal(3));
    EXPECT_FALSE(c.AdvanceGoal(3));
    EXPECT_EQ(c.goalIndex, 2u);

    CCreature e;
    EXPECT_FALSE(e.AdvanceGoal(0));
}

TEST(Creature, CopiesAreDeepAndSelfAssignmentKeepsEverything)
{
    CCreature original;
    original.AddMember(FinAt(0.5f, 1.5f));
    original.AddMember(FinAt(2.0f, 0.7f));
    original.colour[0] = 0.25f;
    original.SetEnergy(1234.0f);

    CCreature copy(original);
    EXPECT_GE(copy.members.capacity(), 16u);
    copy.members[0].SetPower(0.2f);
    copy.members.pop_back();
    copy.colour[0] = 0.75f;
    copy.SetEnergy(5.0f);
    EXPECT_EQ(original.members.size(), 2u);
    EXPECT_EQ(original.members[0].power, 1.5f);
    EXPECT_EQ(original.colour[0], 0.25f);
    EXPECT_EQ(original.energy, 1234.0f);

    CCreature assigned;
    assigned = original;
    assigned.members[1].SetAngle(3.0f);
    EXPECT_EQ(original.members[1].angle, 2.0f);

    CCreature& alias = original;
    original = alias;
    ASSERT_EQ(original.members.size(), 2u);
    EXPECT_EQ(original.members[1].power, 0.7f);
    EXPECT_EQ(original.energy, 1234.0f);
}

TEST(Creature, ResetStateKeepsTheGenomeAndRestartsTheState)
{
    for (const float size : {0.3f, 0.5f, 2.0f}) {
        CCreature c;
        c.SetSize(size);
        c.colour[1] = 0.4f;
        c.AddMember(FinAt(1.0f, 1.7f));
        c.members[0].fireCount = 9;
        c.members[0].activity = 0.8f;
        c.held = true;
        c.age = 50;
        c.transform._41 = 0.3f;
        c.velocity.x = 0.01f;
        c.heading = 0.2f;
        c.turnRate = 0.1f;
        c.goalIndex = 2;
        c.finished = true;
        c.finishTime = 77.0f;
        c.SetEnergy(-1.0f);

        c.ResetState(START_ENERGY);
        EXPECT_EQ(c.size, size);
        EXPECT_EQ(c.colour[1], 0.4f);
        ASSERT_EQ(c.members.size(), 1u);
        EXPECT_EQ(c.members[0].power, 1.7f);
        EXPECT_EQ(c.members[0].fireCount, 0u);
        EXPECT_EQ(c.members[0].activity, 0.0f);
        EXPECT_FALSE(c.held);
        EXPECT_EQ(c.age, 0u);
        EXPECT_EQ(c.transform._41, 0.0f);
        EXPECT_EQ(c.transform._11, 1.0f);
        EXPECT_EQ(c.velocity.x, 0.0f);
        EXPECT_EQ(c.heading, 0.0f);
        EXPECT_EQ(c.turnRate, 0.0f);
        EXPECT_EQ(c.goalIndex, 0u);
        EXPECT_FALSE(c.finished);
        EXPECT_EQ(c.finishTime, 3.4028235e38f);
        EXPECT_EQ(c.energy, size < 0.5f ? 20000.0f * size : 10000.0f) << "size " << size;
    }
}

TEST(Creature, SetDefaultsRestoresTheDefaultGenome)
{
    CCreature c;
    c.colour[2] = 0.1f;
    c.SetSize(3.0f);
    c.AddMember(FinAt(1.0f));
    c.SetDefaults();
    EXPECT_EQ(c.colour[2], 1.0f);
    EXPECT_EQ(c.size, 1.0f);
    EXPECT_TRUE(c.members.empty());
    EXPECT_EQ(c.energy, 10000.0f);
}

} // namespace
