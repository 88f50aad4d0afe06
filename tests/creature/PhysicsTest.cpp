#include "creature/Creature.h"
#include "creature/Goals.h"
#include "creature/Physics.h"
#include "engine/graphics/MatrixOps.h"
#include "tests/support/PondFixture.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr float RIGHT = 0.0f;  // a fin here pushes towards −x
constexpr float LEFT = 3.1415927f; // a fin here pushes towards +x

class Physics : public PondFixture {
protected:
    // One physics step towards the fixture's goals, in its pond.
    void Step(CCreature& c) { c.PhysicsStep(goals, stepClock, *scenery); }

    static CCreature At(float x, float y, const std::vector<float>& finAngles = {})
    {
        CCreature c;
        c.transform._41 = x;
        c.transform._42 = y;
        for (const float angle : finAngles) {
            CFin fin;
            fin.SetAngle(angle);
            c.AddMember(fin);
        }
        return c;
    }

    static float Speed(const CCreature& c)
    {
        return std::sqrt(c.velocity.x * c.velocity.x + c.velocity.y * c.velocity.y + c.velocity.z * c.velocity.z);
    }

    int StirredCells() const
    {
        int count = 0;
        for (int i = 0; i < WATER_CELLS; ++i)
            count += scenery->currentHeights[i] != 0;
        return count;
    }

    std::vector<GoalPoint> goals;
    float stepClock = 0.0f;
};

TEST_F(Physics, HeldCreatureIsFrozen)
{
    goals = {{0.3f, 0.0f, 0.0f, 10000.0f}};
    CCreature c = At(-0.4f, -0.2f, {LEFT});
    c.velocity.x = 0.01f;
    c.held = true;
    Step(c);
    EXPECT_EQ(c.age, 0u);
    EXPECT_EQ(c.transform._41, -0.4f);
    EXPECT_EQ(c.velocity.x, 0.01f);
    EXPECT_EQ(c.energy, 10000.0f);
    EXPECT_EQ(c.members[0].fireCount, 0u);
    EXPECT_EQ(StirredCells(), 0);
}

TEST_F(Physics, CreaturesThatCannotSteerDriftToAHalt)
{
    const struct {
        const char* what;
        float x, y;
        float energy;
        bool goals, finished;
        float damping;
    } cases[] = {
        {"dead outside", 0.1f, 0.1f, 0.0f, true, false, 0.4f},
        {"dead in the water", -0.4f, -0.2f, -3.0f, true, false, 0.2f},
        {"without goals", 0.1f, 0.1f, 10000.0f, false, false, 0.4f},
        {"finished", -0.4f, -0.2f, 10000.0f, true, true, 0.2f},
    };
    for (const auto& c : cases) {
        goals.clear();
        if (c.goals)
            goals = {{0.4f, 0.4f, 0.0f, 10000.0f}};
        CCreature creature = At(c.x, c.y, {LEFT, RIGHT});
        creature.SetEnergy(c.energy);
        creature.finished = c.finished;
        creature.members[0].activity = 0.6f;
        creature.members[1].activity = 0.4f;
        creature.velocity.x = 0.005f;
        creature.velocity.y = -0.0025f;
        Step(creature);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(creature.age, 1u);
        // It moves by the velocity it had, then loses part of it.
        EXPECT_EQ(creature.transform._41, c.x + 0.005f);
        EXPECT_EQ(creature.transform._42, c.y + -0.0025f);
        EXPECT_EQ(creature.velocity.x, 0.005f * c.damping);
        EXPECT_EQ(creature.velocity.y, -0.0025f * c.damping);
        EXPECT_EQ(creature.energy, c.energy);
        EXPECT_EQ(creature.members[0].activity, 0.6f);
        EXPECT_EQ(creature.members[1].activity, 0.4f);
        EXPECT_EQ(creature.members[0].fireCount, 0u);
    }
}

TEST_F(Physics, CreatureWithoutMembersStaysPutButAges)
{
    goals = {{0.3f, 0.0f, 0.0f, 10000.0f}};
    CCreature c = At(0.1f, 0.0f);
    for (int i = 0; i < 10; ++i)
        Step(c);
    EXPECT_EQ(c.age, 10u);
    EXPECT_EQ(c.transform._41, 0.1f);
    EXPECT_EQ(c.transform._42, 0.0f);
    EXPECT_EQ(c.energy, 10000.0f);
}

TEST_F(Physics, FiresOnlyMembersThatPushTowardsTheGoal)
{
    // Outside the water: 0.2 of the power, 0.001 per unit of force and weight.
    goals = {{0.3f, 0.0f, 0.0f, 10000.0f}};
    CCreature c = At(0.1f, 0.0f, {LEFT, RIGHT, 1.5f});
    c.members[1].activity = 0.8f;
    c.SetSize(2.0f);
    Step(c);
    EXPECT_EQ(c.members[0].fireCount, 1u);
    EXPECT_FLOAT_EQ(c.members[0].activity, 0.2f);
    EXPECT_EQ(c.members[1].fireCount, 0u);
    EXPECT_EQ(c.members[1].activity, 0.0f); // resting members stop flapping
    EXPECT_EQ(c.members[2].fireCount, 0u);  // nor do pushes slightly away from it
    EXPECT_EQ(c.energy, 9999.0f);
    EXPECT_FLOAT_EQ(c.velocity.x, 0.2f * 0.001f / 2.0f);
    EXPECT_NEAR(c.velocity.y, 0.0f, 1e-10f);
    EXPECT_EQ(c.transform._41, 0.1f); // it moved before it pushed
    EXPECT_EQ(c.heading, 0.0f);
    EXPECT_EQ(c.turnRate, 0.0f);
}

TEST_F(Physics, SettlesAtAThousandthPerStepInTheWater)
{
    goals = {{-0.25f, -0.2f, 0.0f, 10000.0f}};
    CCreature c = At(-0.52f, -0.2f, {LEFT});
    for (int i = 0; i < 40; ++i)
        Step(c);
    EXPECT_NEAR(c.velocity.x, 0.001f, 1e-6f);
    EXPECT_NEAR(c.velocity.y, 0.0f, 1e-9f);
    EXPECT_EQ(c.energy, 10000.0f - 40.0f);
    EXPECT_GT(StirredCells(), 0);
    EXPECT_EQ(c.transform._11, 1.0f); // heading stays 0
    EXPECT_EQ(c.transform._12, 0.0f);
    EXPECT_EQ(c.transform._21, 0.0f);
}

TEST_F(Physics, OutsideTheWaterNothingIsStirred)
{
    goals = {{0.3f, 0.3f, 0.0f, 10000.0f}};
    CCreature c = At(0.0f, 0.0f, {LEFT, 2.0f, 4.0f});
    for (int i = 0; i < 20; ++i)
        Step(c);
    EXPECT_EQ(StirredCells(), 0);
    EXPECT_GT(c.transform._41, 0.0f);
}

TEST_F(Physics, EatsOnlyWhenCloseAndAtRest)
{
    // The distance is measured after the move, the speed after the damping (0.4 here).
    const struct {
        float approach; // velocity before the step, along y
        bool eats;
    } cases[] = {
        {0.0075f, false}, // 0.003 per step once damped: drifts on
        {0.0025f, true},  // 0.001 per step: stops and eats
        {0.0050f, true},  // 0.002 exactly is slow enough
    };
    for (const auto& c : cases) {
        goals = {{0.1f, 0.0f, 0.0f, 10000.0f}, {0.2f, 0.0f, 0.0f, 10000.0f}};
        CCreature creature = At(0.1015f, -c.approach, {LEFT, RIGHT});
        creature.velocity.y = c.approach;
        creature.SetEnergy(5000.0f);
        creature.members[1].activity = 0.4f;
        Step(creature);
        SCOPED_TRACE(c.approach);
        EXPECT_EQ(creature.members[0].fireCount, 0u); // no member fires on the goal
        EXPECT_EQ(creature.members[1].activity, 0.4f);
        if (c.eats) {
            EXPECT_EQ(creature.velocity.y, 0.0f);
            EXPECT_EQ(creature.energy, 5500.0f);
            EXPECT_EQ(goals[0].store, 9500.0f);
            EXPECT_EQ(creature.goalIndex, 1u);
        } else {
            EXPECT_GT(Speed(creature), 0.002f);
            EXPECT_EQ(creature.energy, 5000.0f);
            EXPECT_EQ(goals[0].store, 10000.0f);
            EXPECT_EQ(creature.goalIndex, 0u);
        }
        EXPECT_FALSE(creature.finished);
    }
}

TEST_F(Physics, GoalsServeCreaturesInPopulationOrder)
{
    goals = {{0.1f, 0.0f, 0.0f, 300.0f}, {0.2f, 0.0f, 0.0f, 10000.0f}};
    std::vector<CCreature> population(2, At(0.1f, 0.0f));
    for (CCreature& c : population)
        c.SetEnergy(5000.0f);
    for (CCreature& c : population)
        Step(c);
    EXPECT_EQ(population[0].energy, 5300.0f);
    EXPECT_EQ(population[1].energy, 5000.0f); // the store is spent but the goal still counts
    EXPECT_EQ(goals[0].store, 0.0f);
    EXPECT_EQ(population[0].goalIndex, 1u);
    EXPECT_EQ(population[1].goalIndex, 1u);
}

TEST_F(Physics, EnergyBeyondTheCapIsLostNotLeftInTheGoal)
{
    goals = {{0.1f, 0.0f, 0.0f, 10000.0f}, {0.2f, 0.0f, 0.0f, 10000.0f}};
    CCreature c = At(0.1f, 0.0f);
    c.SetSize(0.5f);
    c.SetEnergy(9800.0f);
    Step(c);
    EXPECT_EQ(c.energy, 10000.0f);
    EXPECT_EQ(goals[0].store, 9500.0f);
}

TEST_F(Physics, LastGoalFinishesWithThestepClock)
{
    goals = {{0.1f, 0.0f, 0.0f, 10000.0f}};
    stepClock = 1234.0f;
    CCreature c = At(0.1005f, 0.0f, {LEFT});
    Step(c);
    EXPECT_TRUE(c.finished);
    EXPECT_EQ(c.finishTime, 1234.0f);
    EXPECT_EQ(c.velocity.x, 0.0f);
    EXPECT_EQ(c.velocity.y, 0.0f);
    EXPECT_EQ(c.goalIndex, 0u);

    stepClock = 1235.0f;
    Step(c);
    EXPECT_EQ(c.finishTime, 1234.0f);
    EXPECT_EQ(goals[0].store, 9500.0f); // a finished creature eats no more
    EXPECT_EQ(c.transform._41, 0.1005f);
}

TEST_F(Physics, StarvingCreatureDiesAndStopsFiring)
{
    goals = {{0.4f, 0.0f, 0.0f, 10000.0f}};
    CCreature c = At(0.0f, 0.0f, {LEFT});
    c.members[0].SetPower(2.0f);
    c.SetEnergy(1.5f);
    Step(c);
    EXPECT_EQ(c.energy, -0.5f);
    EXPECT_EQ(c.members[0].fireCount, 1u);
    const float velocity = c.velocity.x;
    Step(c);
    EXPECT_EQ(c.members[0].fireCount, 1u);
    EXPECT_EQ(c.velocity.x, velocity * 0.4f);
    EXPECT_EQ(c.energy, -0.5f);
}

TEST_F(Physics, SwimsToEveryGoalAndFinishes)
{
    goals = {{0.05f, 0.0f, 0.0f, 10000.0f}, {0.05f, 0.05f, 0.0f, 10000.0f}, {0.0f, 0.05f, 0.0f, 10000.0f}};
    CCreature c = At(0.0f, 0.0f);
    for (int i = 0; i < 8; ++i) {
        CFin fin;
        fin.SetAngle(i * 0.7853982f);
        c.AddMember(fin);
    }
    for (int step = 1; step <= 12000 && !c.finished; ++step) {
        stepClock = static_cast<float>(step);
        Step(c);
    }
    ASSERT_TRUE(c.finished);
    EXPECT_LT(c.finishTime, 12000.0f);
    EXPECT_GT(c.energy, 0.0f);
    EXPECT_EQ(c.heading, 0.0f);
    for (const GoalPoint& goal : goals)
        EXPECT_LT(goal.store, 10000.0f);
}

TEST_F(Physics, TransformFollowsTheHeadingWithThePositionKept)
{
    goals = {{0.3f, 0.0f, 0.0f, 10000.0f}};
    const struct {
        float turnRate;
    } cases[] = {{0.0f}, {0.5f}, {-0.0f}};
    for (const auto& c : cases) {
        CCreature creature = At(0.1f, 0.2f, {LEFT});
        creature.turnRate = c.turnRate;
        for (int step = 0; step < 3; ++step) {
            const float heading = creature.heading + creature.turnRate;
            Step(creature);
            D3DXMATRIX expected = creature.transform;
            SetRotationKeepTranslation(&expected, 0.0f, 0.0f, heading);
            EXPECT_EQ(creature.heading, heading);
            EXPECT_EQ(std::memcmp(&creature.transform, &expected, sizeof expected), 0)
                << "turn rate " << c.turnRate << ", step " << step;
        }
        EXPECT_FLOAT_EQ(creature.turnRate, c.turnRate * 0.4f * 0.4f * 0.4f);
    }
}

} // namespace

namespace {

TEST(RestingRotation, IsTheRotationOfHeadingZeroBitForBit)
{
    D3DXMATRIX rotated;
    D3DXMatrixIdentity(&rotated);
    SetRotationKeepTranslation(&rotated, 0.0f, 0.0f, 0.0f);
    const D3DXMATRIX resting = RestingRotation();
    EXPECT_EQ(std::memcmp(&rotated, &resting, sizeof rotated), 0);
}

} // namespace
