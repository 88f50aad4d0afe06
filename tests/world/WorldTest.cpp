#include "creature/Goals.h"
#include "platform/dinput8.h"
#include "tests/support/StandaloneWorld.h"
#include "world/Controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The cursor is normalised over width + 1 and height + 1 client pixels.
constexpr float CURSOR_TOLERANCE = 1.5e-3f;

class World : public testing::Test {
protected:
    // Each test starts from its own fresh world.
    void SetUp() override
    {
        engine = std::make_unique<StandaloneWorld>();
        world = engine->world;
    }
    void TearDown() override { engine.reset(); }

    // One frame as the application runs it: the input of this turn, the
    // devices' update, then the world's step.
    void Turn(const std::function<void(InputFeed&)>& change = {})
    {
        if (change)
            change(GetInputFeed());
        engine->input->UpdateAll();
        world->Step();
    }
    static void Cursor(InputFeed& feed, int x, int y)
    {
        feed.motionX += x - feed.cursorX;
        feed.motionY += y - feed.cursorY;
        feed.cursorX = x;
        feed.cursorY = y;
    }

    // Every creature without members: nothing ever finishes or starves.
    void StripMembers()
    {
        for (CCreature& c : world->creatures)
            c.members.clear();
    }

    std::unique_ptr<StandaloneWorld> engine;
    CWorld* world = nullptr;
};

TEST_F(World, ANewWorldIsReadyForTheUnattendedPhase)
{
    ASSERT_EQ(world->creatures.size(), 64u);
    for (const CCreature& c : world->creatures) {
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_GE(c.colour[channel], 0.5f);
            EXPECT_LE(c.colour[channel], 1.0f);
        }
        EXPECT_EQ(c.colour[3], 1.0f);
        EXPECT_GE(c.size, 0.8f);
        EXPECT_LE(c.size, 1.2f);
        EXPECT_LE(c.members.size(), 7u);
        EXPECT_GE(c.transform._41, -0.5f);
        EXPECT_LE(c.transform._41, 0.5f);
        EXPECT_GE(c.transform._42, -0.5f);
        EXPECT_LE(c.transform._42, 0.5f);
    }
    EXPECT_EQ(world->generation, 0u);
    EXPECT_EQ(world->step, 0u);
    EXPECT_EQ(world->frameCounter, 0u);
    EXPECT_EQ(world->renderFrequency, 60u);
    EXPECT_EQ(world->camera.zoom, 1.0f);
    EXPECT_EQ(world->camera.pan.x, 0.0f);
    EXPECT_FALSE(world->paused);
    EXPECT_TRUE(world->drawFlag);
    EXPECT_FALSE(world->playMode);
    ASSERT_EQ(world->goals.size(), 1u);
    EXPECT_EQ(world->goals[0].x, 0.0f);
    EXPECT_EQ(world->goals[0].y, 0.0f);
    EXPECT_EQ(world->goals[0].store, 10000.0f);
    EXPECT_GE(world->goals.capacity(), 8u);
}

TEST_F(World, TheSameSeedBuildsTheSamePopulation)
{
    std::vector<CCreature> first = world->creatures;
    delete engine->world;
    world = engine->world = new CWorld();
    ASSERT_EQ(world->creatures.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        const CCreature& a = first[i];
        const CCreature& b = world->creatures[i];
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.colour[0], b.colour[0]);
        EXPECT_EQ(a.transform._41, b.transform._41);
        EXPECT_EQ(a.transform._42, b.transform._42);
        ASSERT_EQ(a.members.size(), b.members.size());
        for (std::size_t m = 0; m < a.members.size(); ++m)
            EXPECT_EQ(a.members[m].angle, b.members[m].angle);
    }
}

TEST_F(World, SetGoalRestartsProgressButKeepsPlaceAndEnergy)
{
    CCreature& c = world->creatures[3];
    c.finished = true;
    c.finishTime = 77.0f;
    c.goalIndex = 2;
    c.SetEnergy(1234.0f);
    const float x = c.transform._41;
    world->stepClock = 500.0f;
    world->SetGoal(GoalPoint{0.1f, 0.2f, 0.0f, 10000.0f});
    EXPECT_EQ(world->stepClock, 0.0f);
    ASSERT_EQ(world->goals.size(), 1u);
    EXPECT_EQ(world->goals[0].x, 0.1f);
    EXPECT_FALSE(c.finished);
    EXPECT_EQ(c.finishTime, 3.4028235e38f);
    EXPECT_EQ(c.goalIndex, 0u);
    EXPECT_EQ(c.energy, 1234.0f);
    EXPECT_EQ(c.transform._41, x);
}

TEST_F(World, ResetPositionsStacksEveryCreatureAtTheOriginAndEndsADrag)
{
    world->grabbedIndex = 5;
    world->creatures[5].held = true;
    world->ResetPositions();
    EXPECT_EQ(world->grabbedIndex, -1);
    for (const CCreature& c : world->creatures) {
        EXPECT_EQ(c.transform._41, 0.0f);
        EXPECT_EQ(c.transform._42, 0.0f);
        EXPECT_FALSE(c.held);
        EXPECT_EQ(c.age, 0u);
    }
}

TEST_F(World, EachGenerationPlacesThreeGoalsOnTheCircleApartFromTheirPredecessors)
{
    world->StepGeneration();
    ASSERT_EQ(world->goals.size(), 3u);
    float previous = 0.0f;
    for (const GoalPoint& g : world->goals) {
        EXPECT_NEAR(std::sqrt(g.x * g.x + g.y * g.y), 0.45f, 1e-6f);
        EXPECT_EQ(g.store, 10000.0f);
        float angle = std::atan2(g.y, g.x);
        float d = std::fabs(angle - previous);
        if (d > 3.1415927f)
            d = 6.2831855f - d;
        EXPECT_GE(d, 1.5707964f - 1e-5f);
        previous = angle;
    }
    EXPECT_EQ(world->step, 1u);
    EXPECT_EQ(world->stepClock, 0.0f);
}

TEST_F(World, AGenerationWithNoFinisherLastsTwelveThousandStepsAndBreedsAll)
{
    StripMembers();
    for (int call = 1; call < 12000; ++call) {
        ASSERT_TRUE(world->StepGeneration());
        ASSERT_EQ(world->generation, 0u) << call;
    }
    EXPECT_EQ(world->step, 11999u);
    EXPECT_TRUE(world->StepGeneration());
    EXPECT_EQ(world->generation, 1u);
    EXPECT_EQ(world->step, 0u);
    EXPECT_EQ(world->creatures.size(), 64u);
    ASSERT_EQ(world->statistics.generations.size(), 1u);
    EXPECT_EQ(world->statistics.generations[0].finished, 0u);
    EXPECT_EQ(world->statistics.generations[0].steps, 12000u);
    EXPECT_EQ(world->statistics.generations[0].parents, 64u);
}

TEST_F(World, AnAllDeadPopulationEndsTheGenerationAtOnceAndTheStepCountGoesOn)
{
    world->StepGeneration(); // goals placed, everyone reset
    for (int i = 0; i < 100; ++i)
        world->StepGeneration();
    for (CCreature& c : world->creatures)
        c.energy = 0.0f;
    const std::vector<GoalPoint> goals = world->goals;
    EXPECT_TRUE(world->StepGeneration());
    EXPECT_EQ(world->generation, 1u);
    EXPECT_EQ(world->step, 102u);
    ASSERT_EQ(world->statistics.generations.size(), 1u);
    EXPECT_EQ(world->statistics.generations[0].steps, 102u);
    EXPECT_EQ(world->statistics.generations[0].dead, 64u);
    // The next generation counts its steps from this end, not from the wrap.
    for (CCreature& c : world->creatures)
        c.energy = 0.0f;
    world->StepGeneration();
    ASSERT_EQ(world->statistics.generations.size(), 2u);
    EXPECT_EQ(world->statistics.generations[1].steps, 1u);
    EXPECT_EQ(world->statistics.generations[1].endFrame, 103u);
    ASSERT_EQ(world->goals.size(), 3u);
    EXPECT_EQ(world->goals[0].x, goals[0].x); // fresh goals only after the wrap
    for (const CCreature& c : world->creatures)
        EXPECT_GT(c.energy, 0.0f);
}

TEST_F(World, OnlyFinishersOfTheBetterHalfBecomeParents)
{
    world->StepGeneration();
    // Three finishers, each with a recognisable size; the rest starve now.
    for (std::size_t i = 0; i < world->creatures.size(); ++i) {
        CCreature& c = world->creatures[i];
        c.energy = 0.0f;
        if (i < 3) {
            c.finished = true;
            c.finishTime = static_cast<float>(100 + i);
            c.SetSize(2.0f + static_cast<float>(i));
        }
    }
    world->StepGeneration();
    ASSERT_EQ(world->generation, 1u);
    ASSERT_EQ(world->statistics.generations.size(), 1u);
    EXPECT_EQ(world->statistics.generations[0].finished, 3u);
    EXPECT_EQ(world->statistics.generations[0].bestFinishTime, 100.0f);
    EXPECT_EQ(world->statistics.generations[0].parents, 3u);
    // Children blend two finisher sizes (2 … 4), give or take mutation.
    int blended = 0;
    for (const CCreature& c : world->creatures)
        blended += (c.size >= 2.0f && c.size <= 4.0f) ? 1 : 0;
    EXPECT_GE(blended, 60);
}

TEST_F(World, TheTwentiethGenerationEndsTheCycleWithoutBreeding)
{
    world->StepGeneration();
    world->generation = 19;
    for (CCreature& c : world->creatures)
        c.energy = 0.0f;
    const float firstSize = world->creatures[0].size;
    EXPECT_FALSE(world->StepGeneration());
    EXPECT_EQ(world->generation, 20u);
    EXPECT_EQ(world->creatures[0].size, firstSize);
    ASSERT_EQ(world->statistics.generations.size(), 1u); // the last generation is recorded too
    EXPECT_EQ(world->statistics.generations[0].generation, 20u);
}

TEST_F(World, EscDuringTheUnattendedPhaseStartsPlayAtTheCornerGoal)
{
    Turn();
    Turn([](InputFeed& f) { f.keys[DIK_ESCAPE] = 1; });
    EXPECT_TRUE(world->playMode);
    EXPECT_EQ(world->frameCounter, 2u);
    ASSERT_EQ(world->goals.size(), 1u);
    EXPECT_EQ(world->goals[0].x, 0.45f);
    EXPECT_EQ(world->goals[0].y, 0.45f);
    EXPECT_TRUE(world->drawFlag);
    for (const CCreature& c : world->creatures)
        EXPECT_EQ(c.transform._41, 0.0f);
    const std::uint32_t frames = world->frameCounter;
    Turn([](InputFeed& f) { f.keys[DIK_ESCAPE] = 0; });
    EXPECT_EQ(world->frameCounter, frames); // the cycle never runs again
    EXPECT_EQ(world->stepClock, 1.0f);
}

TEST_F(World, TheFirstDrawnStepIsTheSixtiethAndPageUpActsOnlyOnDrawnSteps)
{
    for (int i = 1; i <= 60; ++i) {
        Turn([](InputFeed& f) { f.keys[DIK_PRIOR] = 1; });
        EXPECT_EQ(world->drawFlag, i == 60) << i;
    }
    EXPECT_EQ(world->renderFrequency, 61u);
    for (int i = 61; i <= 130; ++i) {
        Turn([](InputFeed& f) { f.keys[DIK_PRIOR] = 0; });
        EXPECT_EQ(world->drawFlag, i == 61 || i == 122) << i;
    }
    EXPECT_EQ(world->renderFrequency, 61u);

    world->renderFrequency = 1;
    Turn([](InputFeed& f) { f.keys[DIK_NEXT] = 1; });
    EXPECT_EQ(world->renderFrequency, 1u);
    world->renderFrequency = 300;
    world->frameCounter = 299;
    Turn([](InputFeed& f) {
        f.keys[DIK_PRIOR] = 1;
        f.keys[DIK_NEXT] = 0;
    });
    EXPECT_EQ(world->renderFrequency, 300u);
}

TEST_F(World, SpacePausesTheCycleAndTheFrameCounterStands)
{
    Turn();
    Turn([](InputFeed& f) { f.keys[DIK_SPACE] = 1; });
    EXPECT_TRUE(world->paused);
    const std::uint32_t frames = world->frameCounter;
    Turn();
    Turn([](InputFeed& f) { f.keys[DIK_SPACE] = 0; });
    EXPECT_EQ(world->frameCounter, frames);
    Turn([](InputFeed& f) { f.keys[DIK_SPACE] = 1; });
    EXPECT_FALSE(world->paused);
}

TEST_F(World, DraggingWithTheLeftButtonPansAndTheWheelZoomsAboutThePan)
{
    Turn([](InputFeed& f) { Cursor(f, 400, 300); });
    Turn(); // the cursor rectangle takes the client area from the second step on
    Turn([](InputFeed& f) { f.buttons[0] = 1; });
    Turn([](InputFeed& f) { Cursor(f, 600, 300); }); // a quarter of the width to the right
    EXPECT_NEAR(world->camera.pan.x, -0.25f, CURSOR_TOLERANCE);
    Turn([](InputFeed& f) { f.buttons[0] = 0; });
    world->camera.pan = D3DXVECTOR3{{0.1f, 0.0f, 0.0f}};
    Turn([](InputFeed& f) { f.wheel += 120; });
    EXPECT_NEAR(world->camera.zoom, 1.12f, 1e-6f);
    EXPECT_NEAR(world->camera.pan.x, 0.112f, 1e-6f);
    Turn([](InputFeed& f) { f.wheel += 120 * 200; });
    EXPECT_EQ(world->camera.zoom, 10.0f);
    const float pan = world->camera.pan.x;
    Turn([](InputFeed& f) { f.wheel += 120; });
    EXPECT_EQ(world->camera.pan.x, pan);
    Turn([](InputFeed& f) { f.wheel -= 120 * 200; });
    EXPECT_EQ(world->camera.zoom, 0.01f);
}

// Every wheel turn multiplies the pan by zoom + 1 - old zoom: turns of 20
// notches back and forth would grow it geometrically to infinity, and a goal
// placed through an infinite pan would be reached by everyone at once.
TEST_F(World, HugeWheelTurnsLeaveTheCameraAndTheGoalFinite)
{
    Turn([](InputFeed& f) { Cursor(f, 400, 300); });
    Turn();
    Turn([](InputFeed& f) { f.buttons[0] = 1; });
    Turn([](InputFeed& f) { Cursor(f, 600, 150); });
    Turn([](InputFeed& f) { f.buttons[0] = 0; });
    ASSERT_NE(world->camera.pan.x, 0.0f);
    const long turns[] = {2400, -2400, 2147483647L, -2147483648L};
    for (int pair = 0; pair < 2; ++pair) {
        for (int i = 0; i < 120; ++i) {
            const long units = turns[2 * pair + i % 2];
            Turn([units](InputFeed& f) { f.wheel += units; });
            ASSERT_TRUE(std::isfinite(world->camera.pan.x) && std::isfinite(world->camera.pan.y)) << "turn " << i << " of " << units;
            ASSERT_LE(std::fabs(world->camera.pan.x), MAX_PAN);
            ASSERT_LE(std::fabs(world->camera.pan.y), MAX_PAN);
        }
    }
    Turn([](InputFeed& f) { f.keys[DIK_ESCAPE] = 1; });
    ASSERT_TRUE(world->playMode);
    Turn([](InputFeed& f) {
        f.keys[DIK_ESCAPE] = 0;
        f.keys[DIK_LCONTROL] = 1;
        f.buttons[0] = 1;
    });
    ASSERT_EQ(world->goals.size(), 1u);
    EXPECT_TRUE(std::isfinite(world->goals[0].x) && std::isfinite(world->goals[0].y)) << world->goals[0].x << " " << world->goals[0].y;
    for (int i = 0; i < 5; ++i)
        Turn();
    for (const CCreature& c : world->creatures)
        EXPECT_FALSE(c.finished) << "no creature reaches a goal this far away";
}

TEST_F(World, WithLeftControlHeldTheCameraStays)
{
    Turn([](InputFeed& f) {
        Cursor(f, 400, 300);
        f.keys[DIK_LCONTROL] = 1;
    });
    Turn([](InputFeed& f) { f.buttons[0] = 1; });
    Turn([](InputFeed& f) {
        Cursor(f, 700, 100);
        f.wheel += 360;
    });
    EXPECT_EQ(world->camera.pan.x, 0.0f);
    EXPECT_EQ(world->camera.pan.y, 0.0f);
    EXPECT_EQ(world->camera.zoom, 1.0f);
}

TEST_F(World, PickingFindsTheFirstCreatureWithinAQuarterOfItsSize)
{
    Turn([](InputFeed& f) { Cursor(f, 400, 300); });
    Turn();
    for (CCreature& c : world->creatures) {
        c.transform._41 = 0.3f;
        c.SetSize(1.0f);
    }
    world->creatures[7].transform._41 = 0.02f;
    world->creatures[9].transform._41 = -0.01f;
    const auto cursor = ReadCursor();
    const D3DXVECTOR3 underCursor = world->camera.ToWorld(cursor.x, cursor.y);
    EXPECT_EQ(world->PickCreature(underCursor), 7);
    world->creatures[7].transform._41 = 0.026f;
    EXPECT_EQ(world->PickCreature(underCursor), 9);
    world->creatures[9].transform._41 = 0.3f;
    EXPECT_EQ(world->PickCreature(underCursor), -1);
}

TEST_F(World, ARightDragCarriesTheCreatureAndLetsGo)
{
    Turn([](InputFeed& f) { f.keys[DIK_ESCAPE] = 1; }); // play, everyone at the origin
    Turn([](InputFeed& f) {
        f.keys[DIK_ESCAPE] = 0;
        Cursor(f, 400, 300);
    });
    Turn();
    Turn([](InputFeed& f) { f.buttons[1] = 1; });
    ASSERT_EQ(world->grabbedIndex, 0);
    EXPECT_TRUE(world->creatures[0].held);
    Turn([](InputFeed& f) { Cursor(f, 480, 240); });
    EXPECT_NEAR(world->creatures[0].transform._41, 0.1f, CURSOR_TOLERANCE);
    EXPECT_NEAR(world->creatures[0].transform._42, 0.1f, CURSOR_TOLERANCE);
    Turn([](InputFeed& f) { f.buttons[1] = 0; });
    EXPECT_EQ(world->grabbedIndex, -1);
    EXPECT_FALSE(world->creatures[0].held);
}

TEST_F(World, ControlClickSetsAGoalOnlyDuringPlay)
{
    Turn([](InputFeed& f) {
        Cursor(f, 600, 150);
        f.keys[DIK_LCONTROL] = 1;
    });
    Turn([](InputFeed& f) { f.buttons[0] = 1; });
    EXPECT_NE(world->goals[0].x, 0.25f);
    Turn([](InputFeed& f) {
        f.buttons[0] = 0;
        f.keys[DIK_ESCAPE] = 1;
    });
    ASSERT_TRUE(world->playMode);
    Turn([](InputFeed& f) {
        f.keys[DIK_ESCAPE] = 0;
        f.buttons[0] = 1;
    });
    ASSERT_EQ(world->goals.size(), 1u);
    EXPECT_NEAR(world->goals[0].x, 0.25f, CURSOR_TOLERANCE);
    EXPECT_NEAR(world->goals[0].y, 0.25f, CURSOR_TOLERANCE);
    EXPECT_EQ(world->goals[0].store, 10000.0f);
}

TEST_F(World, HomeBringsTheCameraBackToZoomOneWithoutPan)
{
    world->camera.zoom = 0.01f;
    world->camera.pan = D3DXVECTOR3{{3.0f, -2.0f, 0.0f}};
    Turn([](InputFeed& f) { f.keys[DIK_HOME] = 1; });
    EXPECT_EQ(world->camera.zoom, 1.0f);
    EXPECT_EQ(world->camera.pan.x, 0.0f);
    EXPECT_EQ(world->camera.pan.y, 0.0f);
    // Held down it acts once; the camera moves freely again.
    Turn([](InputFeed& f) { f.wheel += 120; });
    EXPECT_NEAR(world->camera.zoom, 1.12f, 1e-6f);
}

TEST_F(World, F1ShowsAndHidesTheOverlayAndChangesNothingElse)
{
    EXPECT_FALSE(world->overlayShown);
    Turn([](InputFeed& f) { f.keys[DIK_F1] = 1; });
    EXPECT_TRUE(world->overlayShown);
    Turn();
    EXPECT_TRUE(world->overlayShown);
    Turn([](InputFeed& f) { f.keys[DIK_F1] = 0; });
    Turn([](InputFeed& f) { f.keys[DIK_F1] = 1; });
    EXPECT_FALSE(world->overlayShown);
    EXPECT_EQ(world->frameCounter, 4u);
    EXPECT_EQ(world->paused, false);
    EXPECT_EQ(world->camera.zoom, 1.0f);
}

TEST_F(World, PlayCountsArrivalsSinceTheLastGoal)
{
    Turn([](InputFeed& f) { f.keys[DIK_ESCAPE] = 1; });
    ASSERT_TRUE(world->playMode);
    // Creature 0 rests on the goal: it eats and, the goal being the only one, finishes.
    CCreature& c = world->creatures[0];
    c.transform._41 = world->goals[0].x;
    c.transform._42 = world->goals[0].y;
    Turn([](InputFeed& f) { f.keys[DIK_ESCAPE] = 0; });
    ASSERT_TRUE(c.finished);
    EXPECT_EQ(world->statistics.play.finished, 1u);
    EXPECT_EQ(world->statistics.play.bestFinishTime, c.finishTime);
    Turn();
    EXPECT_EQ(world->statistics.play.finished, 1u);
    world->SetGoal(GoalPoint{0.1f, 0.1f, 0.0f, 10000.0f});
    EXPECT_EQ(world->statistics.play.finished, 0u);
    EXPECT_EQ(world->statistics.play.bestFinishTime, UNFINISHED_TIME);
}

} // namespace

// The whole tank, its water, goals, creatures, hall and text, shaded in
// bands: the pixels of one band, for bands of many rows and of one.
TEST(WorldDrawing, TheTankShadedInBandsIsTheTankShadedWhole)
{
    auto frame = [](int bands) {
        StandaloneWorld tank(120, 90);
        tank.device->UseShadingBands(bands);
        for (int i = 0; i < 700; ++i) // goals placed, creatures underway, ripples
            tank.world->StepGeneration();
        for (std::size_t i = 0; i < 12; ++i) { // a hall
            tank.world->creatures[i].finished = true;
            tank.world->creatures[i].finishTime = static_cast<float>(i);
        }
        tank.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        tank.device->BeginScene();
        tank.world->Draw();
        tank.device->EndScene();
        const std::uint32_t* p = tank.device->BackBufferPixels();
        return std::vector<std::uint32_t>(p, p + 120 * 90);
    };
    const std::vector<std::uint32_t> whole = frame(1);
    for (int bands : {2, 5, 90})
        EXPECT_EQ(frame(bands), whole) << bands << " bands";
}
