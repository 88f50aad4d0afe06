// A drawn frame of the full tank at 800 × 600 and at other sizes (water,
// three goals, 64 creatures, a full hall, the head-up display), the same with the statistics
// overlay of twenty generations, the unattended phase with and without
// drawing, and one unattended step (the last two without a device).
#include "app/MainApp.h"
#include "creature/Goals.h"
#include "platform/raster/RasterStages.h"
#include "world/Scenery.h"
#include "tests/support/StandaloneWorld.h"

#include <benchmark/benchmark.h>

#include <atomic>

// Counted by the binary's operator new (PhysicsBench.cpp).
extern std::atomic<long long> allocationCount;


namespace {

// With the kernels the processor's best instruction set and the fused
// spans give, unless the arguments name others (portable 0 or AVX2 1, staged
// 0 or fused 1).
void DrawFullTank(benchmark::State& state, bool overlay, UINT width = 800, UINT height = 600, int bands = 0)
{
    if (state.range(0) >= 0)
        raster::UseKernels(static_cast<raster::InstructionSet>(state.range(0)), state.range(1) != 0);
    StandaloneWorld bench(width, height);
    bench.device->UseShadingBands(bands);
    CWorld& world = *bench.world;
    world.overlayShown = overlay;
    for (std::uint32_t g = 1; overlay && g <= UNATTENDED_GENERATIONS; ++g) {
        GenerationStatistics s;
        s.generation = g;
        s.finished = g * 3;
        s.bestFinishTime = static_cast<float>(12000 - g * 500);
        world.statistics.generations.push_back(s);
    }
    for (int i = 0; i < 600; ++i) // goals placed, creatures underway, ripples
        world.StepGeneration();
    world.goals.resize(3, world.goals.back());
    for (std::size_t i = 0; i < 30; ++i) { // a full hall of three rows
        world.creatures[i].finished = true;
        world.creatures[i].finishTime = static_cast<float>(i);
    }
    auto draw = [&] {
        bench.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        bench.device->BeginScene();
        world.Draw();
        bench.device->EndScene();
    };
    // What the drawing keeps between frames is made here: a few frames, as
    // the device keeps the frame before the one it draws and makes room for
    // twice what that one drew.
    for (int i = 0; i < 4; ++i)
        draw();
    long long allocations = 0;
    for (auto _ : state) {
        // Between two presented frames the creatures and the ripples have
        // moved: the frame is set up anew and the water image made again.
        state.PauseTiming();
        world.StepGeneration();
        state.ResumeTiming();
        const long long before = allocationCount.load(std::memory_order_relaxed);
        world.scenery->imageMade = false;
        draw();
        benchmark::DoNotOptimize(bench.device->BackBufferPixels());
        allocations += allocationCount.load(std::memory_order_relaxed) - before;
    }
    // The device reuses what the first frames set up; what is left is the
    // hall's copy of the population, whose creatures' own lists grow now and
    // then as the ranking reorders them.
    state.counters["allocations/frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    raster::UseKernels(raster::BestInstructionSet(), true);
}

void BM_DrawFullTank(benchmark::State& state) { DrawFullTank(state, false); }
BENCHMARK(BM_DrawFullTank)
    ->Unit(benchmark::kMillisecond)
    ->Args({-1, -1})
    ->ArgNames({"set", "fused"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1});

// The same at the window sizes a frame must fit a refresh at.
void BM_DrawFullTankAtSize(benchmark::State& state)
{
    DrawFullTank(state, false, static_cast<UINT>(state.range(2)), static_cast<UINT>(state.range(3)));
}
BENCHMARK(BM_DrawFullTankAtSize)
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({"set", "fused", "width", "height"})
    ->Args({-1, -1, 320, 240})
    ->Args({-1, -1, 800, 600})
    ->Args({-1, -1, 1920, 1080})
    ->Args({-1, -1, 3840, 2160});

// The same shaded in a given number of bands, for the size from which bands pay.
void BM_DrawFullTankInBands(benchmark::State& state)
{
    DrawFullTank(state, false, static_cast<UINT>(state.range(2)), static_cast<UINT>(state.range(3)),
                 static_cast<int>(state.range(4)));
}
BENCHMARK(BM_DrawFullTankInBands)
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({"set", "fused", "width", "height", "bands"})
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const auto& [width, height] : {std::pair{160, 120}, {320, 240}, {640, 480}, {800, 600}})
            for (int bands : {1, 2, 8, 32})
                b->Args({-1, -1, width, height, bands});
    });

void BM_DrawFullTankWithOverlay(benchmark::State& state) { DrawFullTank(state, true); }
BENCHMARK(BM_DrawFullTankWithOverlay)->Unit(benchmark::kMillisecond)->Args({-1, -1})->ArgNames({"set", "fused"});

// The whole unattended phase (20 generations) as the program's frame cycle
// runs it: world step on every turn and, on the turns the world asks for, a
// drawn frame: none (the simulation alone, the floor: a world built without a
// device, stepped without input), drawn with the device skipping its pixel
// work (a headless run, with input update and transforms), or fully
// rasterised (a window).
enum class PhaseDrawing { NONE, SKIPPING_PIXELS, RASTERISED };

// Turns until play begins.
long SimulateUnattendedPhase(CWorld& world)
{
    long turns = 0;
    while (!world.playMode) {
        world.Step();
        ++turns;
    }
    return turns;
}

long DrawUnattendedPhase(StandaloneWorld& bench)
{
    CWorld& world = *bench.world;
    long turns = 0;
    while (!world.playMode) {
        bench.input->UpdateAll();
        SetupTransforms();
        world.Step();
        ++turns;
        if (world.drawFlag || world.paused) {
            bench.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
            bench.device->BeginScene();
            world.Draw();
            bench.device->EndScene();
        }
    }
    return turns;
}

void BM_UnattendedPhase(benchmark::State& state)
{
    const auto drawing = static_cast<PhaseDrawing>(state.range(0));
    long turns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (drawing == PhaseDrawing::NONE) {
            CWorld world;
            state.ResumeTiming();
            turns += SimulateUnattendedPhase(world);
            state.PauseTiming();
        } else {
            StandaloneWorld bench;
            bench.device->SkipPixelWork(drawing == PhaseDrawing::SKIPPING_PIXELS);
            state.ResumeTiming();
            turns += DrawUnattendedPhase(bench);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["turns"] = static_cast<double>(turns) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UnattendedPhase)
    ->ArgName("drawing")
    ->Arg(static_cast<int>(PhaseDrawing::NONE))
    ->Arg(static_cast<int>(PhaseDrawing::SKIPPING_PIXELS))
    ->Arg(static_cast<int>(PhaseDrawing::RASTERISED))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One step of the generation cycle, of a world built without a device.
void BM_UnattendedStep(benchmark::State& state)
{
    CWorld world;
    for (auto _ : state)
        world.StepGeneration();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnattendedStep)->Unit(benchmark::kMicrosecond);

// Creature-steps per second of the simulation alone (three generations bred
// unattended, a world built without a device) for a population of the given
// size: the rate stays (at least) the same as the population grows. turn:1
// runs the world's whole turns, as the program does (the pond's step on the
// drawn ones included); turn:0 the generation cycle's steps alone, the
// creatures' work without the turn's own.
void BM_CreatureSteps(benchmark::State& state)
{
    EvolutionParameters parameters;
    parameters.population = static_cast<std::uint32_t>(state.range(0));
    const bool wholeTurns = state.range(1) != 0;
    std::int64_t creatureSteps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CWorld world(RANDOM_START_SEED, parameters);
        world.unattendedGenerations = 3;
        state.ResumeTiming();
        if (wholeTurns) {
            while (!world.playMode) {
                creatureSteps += static_cast<std::int64_t>(world.creatures.size());
                world.Step();
            }
        } else {
            bool going = true;
            while (going) {
                creatureSteps += static_cast<std::int64_t>(world.creatures.size());
                going = world.StepGeneration();
            }
        }
    }
    state.SetItemsProcessed(creatureSteps);
}
BENCHMARK(BM_CreatureSteps)
    ->ArgNames({"population", "turn"})
    ->ArgsProduct({{64, 256, 1024}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace
