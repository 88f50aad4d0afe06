// A drawn frame of the full tank at 800 × 600 (water, three goals, 64
// creatures, a full hall, the head-up display), the same with the statistics
// overlay of twenty generations, and one unattended step.
#include "creature/Goals.h"
#include "tests/StandaloneWorld.h"

#include <benchmark/benchmark.h>


namespace {

void DrawFullTank(benchmark::State& state, bool overlay)
{
    StandaloneWorld bench;
    CWorld& world = *bench.world;
    world.overlayShown = overlay;
    for (std::uint32_t g = 1; g <= UNATTENDED_GENERATIONS; ++g) {
        GenerationStatistics s;
        s.generation = g;
        s.finished = g * 3;
        s.bestFinishTime = static_cast<float>(12000 - g * 500);
        world.statistics.generations.push_back(s);
    }
    for (int i = 0; i < 600; ++i) // goals placed, creatures underway, ripples
        world.StepGeneration();
    GoalList.resize(3, GoalList.back());
    for (std::size_t i = 0; i < 30; ++i) { // a full hall of three rows
        world.creatures[i].finished = true;
        world.creatures[i].finishTime = static_cast<float>(i);
    }
    for (auto _ : state) {
        bench.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        bench.device->BeginScene();
        world.Draw();
        bench.device->EndScene();
        benchmark::DoNotOptimize(bench.device->BackBufferPixels());
    }
}

void BM_DrawFullTank(benchmark::State& state) { DrawFullTank(state, false); }
BENCHMARK(BM_DrawFullTank)->Unit(benchmark::kMillisecond);

void BM_DrawFullTankWithOverlay(benchmark::State& state) { DrawFullTank(state, true); }
BENCHMARK(BM_DrawFullTankWithOverlay)->Unit(benchmark::kMillisecond);

void BM_UnattendedStep(benchmark::State& state)
{
    StandaloneWorld bench;
    for (auto _ : state)
        bench.world->StepGeneration();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnattendedStep)->Unit(benchmark::kMicrosecond);

} // namespace
