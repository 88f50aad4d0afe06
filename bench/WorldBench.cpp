// A drawn frame of the full tank at 800 × 600 (water, three goals, 64
// creatures, a full hall, the head-up display), and one unattended step.
#include "app/Main.h"
#include "creature/Goals.h"
#include "engine/graphics/RenderStateCache.h"
#include "engine/services/InputDeviceSet.h"
#include "engine/services/Random.h"
#include "platform/InputFeed.h"
#include "platform/Win32Input.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

struct BenchWorld {
    BenchWorld()
    {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::path(SWIMLAB_SOURCE_DIR) / "Data");
        device = new IDirect3DDevice8(800, 600);
        SetStandaloneDevice(device);
        ClearRenderStateCaches();
        InitRenderStateCache();
        InitTextureStageCache();
        // As the application restores its device state: linear filtering.
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        randomSeed = RANDOM_START_SEED;
        GetInputFeed().focused = true;
        SetWindowClientSize(800, 600);
        input = new CInputDeviceSet();
        world = new CWorld();
    }
    ~BenchWorld()
    {
        delete world;
        delete input;
        SetStandaloneDevice(nullptr);
        device->Release();
        std::filesystem::current_path(previous);
    }
    std::filesystem::path previous;
    IDirect3DDevice8* device;
    CInputDeviceSet* input;
    CWorld* world;
};

void BM_DrawFullTank(benchmark::State& state)
{
    BenchWorld bench;
    CWorld& world = *bench.world;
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
BENCHMARK(BM_DrawFullTank)->Unit(benchmark::kMillisecond);

void BM_UnattendedStep(benchmark::State& state)
{
    BenchWorld bench;
    for (auto _ : state)
        bench.world->StepGeneration();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnattendedStep)->Unit(benchmark::kMicrosecond);

} // namespace
