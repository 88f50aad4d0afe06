// The pond's per-frame work on a rippled surface: one wave step, and the
// shading of the water texture with the draw of its sprite.
#include <benchmark/benchmark.h>

#include "bench/PondBench.h"
#include "engine/graphics/Draw2D.h"
#include "engine/services/Random.h"

namespace {

// Stirs the surface as a swarm of creatures would between two frames.
void Stir(CScenery& scenery, CRandom& random)
{
    for (int i = 0; i < 64; ++i) {
        D3DXVECTOR3 p{};
        p.x = -0.55f + random.RandomFraction() * 0.3f;
        p.y = -0.4f + random.RandomFraction() * 0.4f;
        scenery.TouchWater(p, 1.0f);
    }
}

void Ripple(CScenery& scenery)
{
    CRandom random;
    for (int frame = 0; frame < 200; ++frame) {
        Stir(scenery, random);
        scenery.StepWater();
    }
}

void BM_StepWater(benchmark::State& state)
{
    PondBench pond(64);
    Ripple(*pond.scenery);
    for (auto _ : state) {
        pond.scenery->StepWater();
        benchmark::DoNotOptimize(pond.scenery->previousHeights);
    }
}
BENCHMARK(BM_StepWater)->Unit(benchmark::kMicrosecond);

void BM_DrawWater(benchmark::State& state)
{
    PondBench pond(static_cast<UINT>(state.range(0)));
    Ripple(*pond.scenery);
    for (auto _ : state) {
        pond.device.BeginScene();
        BeginDraw2D();
        pond.scenery->DrawWater();
        EndDraw2D();
        pond.device.EndScene();
        benchmark::DoNotOptimize(pond.device.BackBufferPixels());
    }
}
// The back-buffer side sets how many pixels the software device fills.
BENCHMARK(BM_DrawWater)->Arg(8)->Arg(800)->Unit(benchmark::kMicrosecond);

} // namespace
