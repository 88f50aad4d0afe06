// Breeding's records: every child names, in order, the two parents it was
// crossed from, as the ranking of the generation that ended held them.
#include "engine/graphics/Device.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// A generation's pair is drawn with two results of the generator, then
// crossed and mutated with the draws that follow.
constexpr int PAIR_DRAWS = 2;

struct Bred {
    std::vector<CCreature> ranked;  // the ended generation, best first
    std::uint32_t parents = 0;      // the size of its parent pool
    std::vector<CCreature> children;
    CRandom before;                 // the generator as the breeding found it
};

// Steps until the next generation is bred; the generator is kept from before
// the step that ended the generation (no step draws except the one that
// places a generation's goals, its first).
Bred BreedNext(CWorld& world)
{
    const std::uint32_t generation = world.generation;
    Bred bred;
    while (world.generation == generation) {
        bred.before = world.random;
        const bool placesGoals = world.step == 0;
        EXPECT_TRUE(world.StepGeneration());
        EXPECT_FALSE(placesGoals && world.generation != generation) << "a generation of one step";
    }
    bred.ranked = world.lastRanked;
    bred.parents = world.statistics.generations.back().parents;
    bred.children = world.creatures;
    return bred;
}

std::size_t RankOf(const std::vector<CCreature>& ranked, const CreatureId& id)
{
    for (std::size_t r = 0; r < ranked.size(); ++r)
        if (ranked[r].id == id)
            return r;
    return ranked.size();
}

void ExpectSameGenome(const CCreature& actual, const CCreature& expected, const std::string& who)
{
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ(actual.colour[channel], expected.colour[channel]) << who << ", colour " << channel;
    EXPECT_EQ(actual.size, expected.size) << who;
    ASSERT_EQ(actual.members.size(), expected.members.size()) << who;
    for (std::size_t m = 0; m < actual.members.size(); ++m) {
        EXPECT_EQ(actual.members[m].angle, expected.members[m].angle) << who << ", fin " << m;
        EXPECT_EQ(actual.members[m].power, expected.members[m].power) << who << ", fin " << m;
    }
}

// Crossing the recorded parents, first as the first, with the generator as
// the breeding had it, gives each child's genome: the record is the pair that
// was crossed, in the order it was crossed. Both parents come from the pool.
void ExpectRecordsOfThePairsCrossed(const Bred& bred, const CWorld& world, std::uint32_t bredGeneration)
{
    ASSERT_GE(bred.parents, 1u);
    CRandom random = bred.before;
    const MutationRates rates = BirthMutationRates(world.parameters);
    for (std::size_t c = 0; c < bred.children.size(); ++c) {
        const CCreature& child = bred.children[c];
        const std::string who = "child " + CreatureIdText(child.id);
        const CreatureId id{bredGeneration + 1, static_cast<std::uint32_t>(c)};
        EXPECT_EQ(CreatureIdText(child.id), CreatureIdText(id));
        const std::size_t first = RankOf(bred.ranked, child.parents[0]);
        const std::size_t second = RankOf(bred.ranked, child.parents[1]);
        ASSERT_LT(first, bred.parents) << who << ": parent " << CreatureIdText(child.parents[0]);
        ASSERT_LT(second, bred.parents) << who << ": parent " << CreatureIdText(child.parents[1]);
        EXPECT_TRUE(first != second || bred.parents == 1) << who << ": one parent twice";
        for (int draw = 0; draw < PAIR_DRAWS; ++draw)
            random.NextRandom();
        CCreature expected;
        expected.Crossover(bred.ranked[first], bred.ranked[second], random);
        expected.Mutate(random, rates);
        ExpectSameGenome(child, expected, who);
        if (testing::Test::HasFailure())
            return; // the first wrong child says it; the stream is off after it
    }
    EXPECT_EQ(random.state, world.random.state) << "the breeding drew what the crossings drew";
}

struct BreedingCase {
    const char* name;
    std::uint32_t seed;
    std::uint32_t population;
    std::uint32_t steps; // per generation
};

TEST(Breeding, EveryChildRecordsThePairItWasCrossedFromInOrder)
{
    ASSERT_EQ(GetD3DDevice(), nullptr); // the simulation alone
    // Generations with finishers (a pool of some of the better half) and
    // without (the whole population), of several seeds and populations.
    const BreedingCase cases[] = {
        {"seed 1", 1, POPULATION_SIZE, STEPS_PER_GENERATION},
        {"seed 24", 24, POPULATION_SIZE, 4000},
        {"seed 26", 26, POPULATION_SIZE, 4000},
        {"seed 27", 27, 32, 6000},
        {"seed 4294967295", 4294967295u, 16, 6000},
        {"two creatures, no finisher", 5, MIN_POPULATION, 300},
    };
    bool sawPool = false, sawWhole = false;
    for (const BreedingCase& bc : cases) {
        SCOPED_TRACE(bc.name);
        EvolutionParameters parameters;
        parameters.population = bc.population;
        parameters.stepsPerGeneration = bc.steps;
        auto world = std::make_unique<CWorld>(bc.seed, parameters);
        for (std::uint32_t generation = 1; generation <= 3; ++generation) {
            const Bred bred = BreedNext(*world);
            ASSERT_EQ(bred.children.size(), bc.population);
            (bred.parents < bc.population ? sawPool : sawWhole) = true;
            ExpectRecordsOfThePairsCrossed(bred, *world, generation);
            if (HasFailure())
                return;
        }
    }
    EXPECT_TRUE(sawPool) << "no case bred from part of its population";
    EXPECT_TRUE(sawWhole) << "no case bred from its whole population";
}

} // namespace
