// Stages 5 to 7 of the pipeline: the kernels (RasterKernels.inl) built for
// the portable instruction set and, on x86, once more for AVX2, which is
// picked at run time when the processor has it. Colour arithmetic in
// PixelMath.h.
#include "platform/raster/RasterStages.h"
#include "platform/raster/PixelMath.h"
#include "platform/raster/Rasteriser.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#define SWIMLAB_RASTER_AVX2 1
#endif

namespace raster {

namespace portable {
constexpr bool WIDE_VECTORS = false; // two halves each on 16-byte registers: no gain
#include "platform/raster/RasterKernels.inl"
} // namespace portable

#ifdef SWIMLAB_RASTER_AVX2
// Only the kernels defined here take the target; the headers above keep the
// build's own, so nothing shared with other files can need AVX2.
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
constexpr bool WIDE_VECTORS = true; // 32-byte registers
#include "platform/raster/RasterKernels.inl"
} // namespace avx2
#pragma GCC pop_options
#endif

namespace {

KernelChoice& Choice()
{
    static KernelChoice choice{BestInstructionSet(), true};
    return choice;
}

constexpr int CHUNK = portable::SPAN_CHUNK;

} // namespace

InstructionSet BestInstructionSet()
{
#ifdef SWIMLAB_RASTER_AVX2
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    if (hasAvx2)
        return InstructionSet::AVX2;
#endif
    return InstructionSet::PORTABLE;
}

void UseKernels(InstructionSet set, bool fused)
{
    // Never a set the processor lacks.
    Choice() = {BestInstructionSet() == InstructionSet::AVX2 ? set : InstructionSet::PORTABLE, fused};
}

KernelChoice KernelsInUse() { return Choice(); }

Kernels PickKernels(const Pipeline& pipe, Filter filter, std::int64_t du, std::int64_t dv, bool diffuseConstant,
                    std::uint32_t diffuse)
{
    const Walk walk = filter == Filter::POINT                    ? Walk::POINT
                      : dv != 0                                   ? Walk::ANY
                      : (du <= TEXEL_ONE && du >= -TEXEL_ONE) ? Walk::MAGNIFIED_ROW
                                                                : Walk::ONE_ROW;
    const KernelChoice choice = Choice();
#ifdef SWIMLAB_RASTER_AVX2
    if (choice.set == InstructionSet::AVX2)
        return avx2::PickKernels(pipe, walk, diffuseConstant, diffuse, choice.fused);
#endif
    return portable::PickKernels(pipe, walk, diffuseConstant, diffuse, choice.fused);
}

void ShadeSpan(const Pipeline& pipe, const Span& span)
{
    if (span.count <= SHORT_SPAN && span.kernels.shortSpans)
        return span.kernels.shortSpans(pipe, span);
    const ShadeFunction staged =
#ifdef SWIMLAB_RASTER_AVX2
        Choice().set == InstructionSet::AVX2 ? avx2::ShadeStaged :
#endif
                                               portable::ShadeStaged;
    if (span.count <= CHUNK)
        return staged(pipe, span);
    Span chunk = span;
    while (chunk.count > 0) {
        const int n = std::min(chunk.count, CHUNK);
        const int rest = chunk.count - n;
        chunk.count = n;
        staged(pipe, chunk);
        chunk.count = rest;
        chunk.target += n;
        chunk.u += chunk.du * n;
        chunk.v += chunk.dv * n;
        for (int c = 0; c < 4; ++c)
            chunk.c[c] += chunk.dc[c] * n;
    }
}

} // namespace raster
