// The program's correctly rounded sine, cosine and arc tangent beside the C
// library's float versions, one call per iteration: on fin angles (0 … 2 pi,
// as the genome draws them), on arguments up to 1000 (phases and rolls of a
// long run) and on fin directions for atan2.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "creature/Member.h"
#include "engine/services/FloatMath.h"
#include "engine/services/Random.h"

namespace {

constexpr std::size_t INPUTS = 4096; // a power of two, cycled through

std::vector<float> Arguments(float range)
{
    CRandom random;
    std::vector<float> v(INPUTS);
    for (float& a : v)
        a = random.NextRandom() * RANDOM_TO_FRACTION * range;
    return v;
}

// Both sides are called through a pointer, so neither is inlined.
void Unary(benchmark::State& state, float (*f)(float), float range)
{
    const std::vector<float> args = Arguments(range);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(args[i]));
        i = (i + 1) & (INPUTS - 1);
    }
}

void Binary(benchmark::State& state, float (*f)(float, float))
{
    const std::vector<float> args = Arguments(TWO_PI);
    std::vector<float> y(INPUTS), x(INPUTS);
    for (std::size_t k = 0; k < INPUTS; ++k) {
        y[k] = std::sin(args[k]);
        x[k] = std::cos(args[k]);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(y[i], x[i]));
        i = (i + 1) & (INPUTS - 1);
    }
}

float LibrarySin(float x)
{
    return std::sin(x);
}
float LibraryCos(float x)
{
    return std::cos(x);
}
float LibraryAtan2(float y, float x)
{
    return std::atan2(y, x);
}

constexpr float WIDE_RANGE = 1000.0f;

BENCHMARK_CAPTURE(Unary, FloatSin_FinAngles, FloatSin, TWO_PI);
BENCHMARK_CAPTURE(Unary, LibrarySin_FinAngles, LibrarySin, TWO_PI);
BENCHMARK_CAPTURE(Unary, FloatCos_FinAngles, FloatCos, TWO_PI);
BENCHMARK_CAPTURE(Unary, LibraryCos_FinAngles, LibraryCos, TWO_PI);
BENCHMARK_CAPTURE(Unary, FloatSin_UpTo1000, FloatSin, WIDE_RANGE);
BENCHMARK_CAPTURE(Unary, LibrarySin_UpTo1000, LibrarySin, WIDE_RANGE);
BENCHMARK_CAPTURE(Binary, FloatAtan2_FinDirections, FloatAtan2);
BENCHMARK_CAPTURE(Binary, LibraryAtan2_FinDirections, LibraryAtan2);

} // namespace
