// Ranking of a population copy of 64 creatures with 0 … 7 members each, a
// third of them unfinished, as at the end of a generation and on every
// drawn frame for the hall of finished creatures.
#include "creature/Ranking.h"
#include "engine/services/Random.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

std::vector<CCreature> RankedPopulation()
{
    CRandom random;
    std::vector<CCreature> population(64);
    for (CCreature& c : population) {
        const int members = random.NextRandom() % 8;
        for (int m = 0; m < members; ++m)
            c.AddRandomMember(random);
        const int draw = random.NextRandom();
        if (draw % 3 != 0) {
            c.finished = true;
            c.finishTime = static_cast<float>(draw % 12000);
        }
    }
    return population;
}

void BM_CopyPopulation(benchmark::State& state)
{
    const std::vector<CCreature> live = RankedPopulation();
    for (auto _ : state) {
        std::vector<CCreature> copy = live;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyPopulation)->Unit(benchmark::kMicrosecond);

void BM_CopyAndSortByRank(benchmark::State& state)
{
    const std::vector<CCreature> live = RankedPopulation();
    for (auto _ : state) {
        std::vector<CCreature> copy = live;
        SortByRank(copy);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyAndSortByRank)->Unit(benchmark::kMicrosecond);

} // namespace
