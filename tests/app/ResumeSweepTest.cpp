// Saves on many seeds and two parameter sets: a run relayed through a save at
// the end of every generation (written, read and put into a freshly built
// world, which goes on in its place) is at every generation's end the run
// that never stopped. In process, as the program's turns step a world without
// input, so that 40 seeds of 20 generations stay affordable; one world at a
// time, since a world registers its managers in process-wide slots. ctest runs
// the shards side by side.
#include "app/SaveFile.h"
#include "platform/InputFeed.h"
#include "world/Controls.h"
#include "world/Parameters.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t GENERATIONS = UNATTENDED_GENERATIONS;
constexpr std::size_t SEED_COUNT = 40;
constexpr std::size_t SHARDS = 10; // tests of SEED_COUNT / SHARDS seeds each, a few seconds apiece
// The sanitizers make a run some twenty times slower: there each shard runs
// its first seed (the first four shards begin with 24, 26, 27 and 4294967295).
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t SEEDS_PER_SHARD = 1;
#else
constexpr std::size_t SEEDS_PER_SHARD = SEED_COUNT / SHARDS;
#endif

// The seeds that breed sizes below the smallest a setter makes, the largest
// seed, and the first others.
std::vector<std::uint32_t> Seeds()
{
    std::vector<std::uint32_t> seeds{24, 26, 27, 4294967295u};
    for (std::uint32_t s = 1; seeds.size() < SEED_COUNT; ++s)
        if (std::find(seeds.begin(), seeds.end(), s) == seeds.end())
            seeds.push_back(s);
    return seeds;
}

// Another experiment: a smaller, shorter, harder-mutating run with two goals,
// less energy and fewer parents.
EvolutionParameters OtherParameters()
{
    EvolutionParameters p;
    const char* const settings[][2] = {{"population", "24"}, {"steps", "3000"},     {"goals", "2"},
                                       {"mutation", "3"},     {"start_energy", "6000"}, {"parent_share", "0.25"},
                                       {"size_mutation", "7"}};
    for (const auto& setting : settings) {
        std::string error;
        const ParameterInfo* info = FindParameter(setting[0]);
        EXPECT_TRUE(info && SetParameter(*info, setting[1], p, error)) << setting[0] << ": " << error;
    }
    return p;
}

const InputFeed NO_INPUT{};

std::string Text(const CWorld& world) { return SaveText(world, nullptr, NO_INPUT, 0); }

// The first generation whose end the relayed run did not reach as the
// uninterrupted one, or 0; what differs in why.
std::uint32_t FirstDifference(std::uint32_t seed, const EvolutionParameters& parameters, std::string& why)
{
    CWorld straight(seed, parameters);
    auto relayed = std::make_unique<CWorld>(seed, parameters);
    while (straight.generation < GENERATIONS) {
        const std::uint32_t generation = straight.generation;
        straight.Step(WorldControls{});
        relayed->Step(WorldControls{});
        if (straight.generation == generation)
            continue;
        const std::string text = Text(*relayed);
        if (text != Text(straight)) {
            why = "the relayed run differs";
            return straight.generation;
        }
        SaveState save;
        if (!ParseSave(text, save, why))
            return straight.generation;
        // Built as another run would be: everything the run goes on with comes from the save.
        relayed = std::make_unique<CWorld>();
        RestoreSaveState(save, *relayed, nullptr, nullptr);
        if (Text(*relayed) != text) {
            why = "the restored world writes another save";
            return straight.generation;
        }
    }
    return 0;
}

struct Shard {
    bool otherParameters;
    std::size_t index;
};

void PrintTo(const Shard& s, std::ostream* out) { *out << (s.otherParameters ? "other" : "default") << s.index; }

class ResumeSweep : public testing::TestWithParam<Shard> {};

TEST_P(ResumeSweep, ASaveAtEveryGenerationsEndGoesOnAsTheRunThatNeverStopped)
{
    const Shard& shard = GetParam();
    const EvolutionParameters parameters = shard.otherParameters ? OtherParameters() : EvolutionParameters{};
    std::vector<std::uint32_t> seeds;
    const std::vector<std::uint32_t> all = Seeds();
    for (std::size_t i = shard.index; i < all.size() && seeds.size() < SEEDS_PER_SHARD; i += SHARDS)
        seeds.push_back(all[i]);

    for (const std::uint32_t seed : seeds) {
        std::string why;
        const std::uint32_t failed = FirstDifference(seed, parameters, why);
        EXPECT_EQ(failed, 0u) << "seed " << seed << ", generation " << failed << ": " << why;
    }
}

std::vector<Shard> AllShards()
{
    std::vector<Shard> shards;
    for (bool other : {false, true})
        for (std::size_t i = 0; i < SHARDS; ++i)
            shards.push_back(Shard{other, i});
    return shards;
}

INSTANTIATE_TEST_SUITE_P(Save, ResumeSweep, testing::ValuesIn(AllShards()),
                         [](const testing::TestParamInfo<Shard>& info) {
                             return std::string(info.param.otherParameters ? "OtherParameters" : "Defaults") +
                                    std::to_string(info.param.index);
                         });

} // namespace
