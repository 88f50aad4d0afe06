// Physics steps of a population of 64 random creatures (0 … 7 random members
// each, as a new world builds them) scattered over the tank, half of them in
// the water, heading for three goals around the centre. The binary's global
// operator new counts allocations, which must stay at zero in the step.
#include "bench/PondBench.h"
#include "creature/Creature.h"
#include "creature/Goals.h"
#include "engine/services/Random.h"

#include <benchmark/benchmark.h>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

std::atomic<long long> allocationCount{0};

// The replacements pair malloc with free, which the compiler cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        std::abort();
    return p;
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

constexpr int POPULATION = 64;
constexpr int MAX_RANDOM_MEMBERS = 7;
// Steps before the population is sent back to its places, so that the
// creatures stay underway rather than all dead or finished.
constexpr int STEPS_PER_RUN = 2000;

void Scatter(std::vector<CCreature>& population, CRandom& random)
{
    for (std::size_t i = 0; i < population.size(); ++i) {
        CCreature& c = population[i];
        c.ResetState(START_ENERGY);
        if (i % 2 == 0) { // in the water
            c.transform._41 = -0.55f + random.RandomFraction() * 0.3f;
            c.transform._42 = -0.4f + random.RandomFraction() * 0.4f;
        } else {
            c.transform._41 = random.RandomFraction() - 0.5f;
            c.transform._42 = random.RandomFraction() * 0.5f;
        }
    }
}

void BM_PhysicsStep(benchmark::State& state)
{
    PondBench pond(64);
    CRandom random;
    std::vector<CCreature> population(POPULATION);
    for (CCreature& c : population) {
        const int members = random.NextRandom() % (MAX_RANDOM_MEMBERS + 1);
        for (int m = 0; m < members; ++m)
            c.AddRandomMember(random);
    }
    Scatter(population, random);
    std::vector<GoalPoint> goals;
    for (int g = 0; g < 3; ++g) {
        const float a = random.RandomFraction() * 6.2831855f;
        goals.push_back({0.45f * std::cos(a), 0.45f * std::sin(a), 0.0f, 10000.0f});
    }

    long long allocations = 0;
    int step = 0;
    for (auto _ : state) {
        if (++step == STEPS_PER_RUN) {
            state.PauseTiming();
            Scatter(population, random);
            for (GoalPoint& goal : goals)
                goal.store = 10000.0f;
            step = 0;
            state.ResumeTiming();
        }
        const long long before = allocationCount.load(std::memory_order_relaxed);
        const float stepClock = static_cast<float>(step);
        for (CCreature& c : population)
            c.PhysicsStep(goals, stepClock, *pond.scenery);
        allocations += allocationCount.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(population.data());
    }
    state.SetItemsProcessed(state.iterations() * POPULATION);
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0)
        state.SkipWithError("the physics step allocated");
}
BENCHMARK(BM_PhysicsStep);

} // namespace
