// Stages 5 to 7 of the software device's pipeline, run over one span of a
// triangle at a time: sample the texture, make the diffuse colours, combine
// them as texture stage 0 says, blend into the target. The set-up
// (Rasteriser.cpp) resolves the device states into a Pipeline once per draw
// and hands each covered row over as a Span.
#pragma once

#include "platform/d3d8.h"

#include <cstdint>

namespace raster {

constexpr int TEXEL_BITS = 24; // texture coordinates in 1/2^24 texel
constexpr std::int64_t TEXEL_ONE = std::int64_t{1} << TEXEL_BITS;
constexpr int COLOUR_BITS = 16; // interpolated channels in 1/65536

enum class Filter { POINT, LINEAR };
// Wrapping by a mask needs a power-of-two side.
enum class Address { WRAP_MASK, WRAP_MODULO, CLAMP };
enum class Source { TEXTURE, DIFFUSE };
enum class BlendMode { REPLACE, ALPHA, ADD, GENERAL };

struct ChannelOp {
    Source a, b;
    bool modulate; // a × b, else a alone
    bool operator==(const ChannelOp&) const = default;
};

struct Sampler {
    const std::uint32_t* texels = nullptr; // null: reads opaque white
    int width = 0, height = 0;
    std::uint32_t alphaOr = 0; // 0xFF000000 for formats without alpha
    Filter magFilter = Filter::POINT, minFilter = Filter::POINT;
    Address addressU = Address::WRAP_MASK, addressV = Address::WRAP_MASK;
    bool operator==(const Sampler&) const = default;
};

// The device states the stages honour, decided once per draw.
struct Pipeline {
    Sampler sampler;
    ChannelOp colour, alpha;
    bool modulateBoth; // texture × diffuse in all four channels: the sprite case
    bool usesTexture, usesDiffuse;
    BlendMode blend;
    DWORD srcBlend, destBlend;
    DWORD cullMode;
    bool operator==(const Pipeline&) const = default;
};

// Samples `count` pixels from texel coordinates (u, v) on, stepping by (du, dv).
using SampleFunction = void (*)(const Sampler&, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv,
                                int count, std::uint32_t* out);

struct Span;
// Stages 5 to 7 over a short span.
using ShadeFunction = void (*)(const Pipeline&, const Span&);

// How a triangle's texel coordinates move along its rows.
enum class Walk { POINT, ANY, ONE_ROW, MAGNIFIED_ROW };

// Spans of at most this many pixels take the fused kernel, when there is one.
constexpr int SHORT_SPAN = 16;

// What shades the spans of one triangle: the sampler of the staged stages,
// and the fused kernel for short spans (null when the pipeline has none).
struct Kernels {
    SampleFunction sample;
    ShadeFunction shortSpans;
    bool operator==(const Kernels&) const = default;
};

// The kernels for every span of a triangle with the given filter, steps and
// diffuse colour (the colour counts only when constant over the triangle).
Kernels PickKernels(const Pipeline& pipe, Filter filter, std::int64_t du, std::int64_t dv, bool diffuseConstant,
                    std::uint32_t diffuse);

// The instruction sets the kernels are built for. The processor's best one
// is used; tests switch between them, and between the fused and the staged
// kernels, to compare their pixels.
enum class InstructionSet { PORTABLE, AVX2 };
InstructionSet BestInstructionSet();
void UseKernels(InstructionSet set, bool fused);
// The kernels PickKernels picks from now.
struct KernelChoice {
    InstructionSet set;
    bool fused;
    bool operator==(const KernelChoice&) const = default;
};
KernelChoice KernelsInUse();

// One row of a triangle: where it goes, its first pixel's attributes and
// their steps per pixel, and what holds for the whole triangle.
struct Span {
    std::uint32_t* target;
    int count;
    std::int64_t u, v, du, dv; // texel coordinates, TEXEL_BITS fraction
    std::int64_t c[4], dc[4];  // a, r, g, b, COLOUR_BITS fraction
    Kernels kernels;           // picked per triangle
    bool diffuseConstant;      // all three vertices of one colour …
    std::uint32_t diffuse;     // … this one
    bool operator==(const Span&) const = default;
};

// Stages 5 to 7 over the span: sample, combine, blend into its target.
void ShadeSpan(const Pipeline& pipe, const Span& span);

} // namespace raster
