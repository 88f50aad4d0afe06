// Stages 5 to 7 of the pipeline; colour arithmetic in PixelMath.h.
#include "platform/raster/RasterStages.h"
#include "platform/raster/PixelMath.h"
#include "platform/raster/Rasteriser.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace raster {
namespace {

constexpr int SPAN_CHUNK = 256; // pixels per pass of the stages, a whole number of groups of four
static_assert(SPAN_CHUNK % 4 == 0);

// Lane masks of the first 0…3 pixels of a group of four.
constexpr pixel::U32x4 LEADING_LANES[4] = {
    {0, 0, 0, 0}, {~0u, 0, 0, 0}, {~0u, ~0u, 0, 0}, {~0u, ~0u, ~0u, 0}};

// ---------------------------------------------------------------------------
// 5. Sample.

template <Address A>
inline int AddressTexel(int i, int side)
{
    if constexpr (A == Address::WRAP_MASK)
        return i & (side - 1);
    else if constexpr (A == Address::WRAP_MODULO) {
        const int r = i % side;
        return r < 0 ? r + side : r;
    } else
        return std::clamp(i, 0, side - 1);
}

// Texel coordinates beyond 32 bits only matter modulo the side or clamped.
template <Address A>
inline int TexelIndex(std::int64_t fixed, int side)
{
    const std::int64_t i = fixed >> TEXEL_BITS;
    if constexpr (A == Address::CLAMP)
        return static_cast<int>(std::clamp<std::int64_t>(i, -1, side));
    else if constexpr (A == Address::WRAP_MASK)
        return static_cast<int>(i & 0x3FFFFFFF); // the low bits are all the mask keeps
    else
        return static_cast<int>(i % side);
}

// A whole texel index of any size to its column.
template <Address A>
inline int ColumnTexel(std::int64_t i, int side)
{
    if constexpr (A == Address::CLAMP)
        return static_cast<int>(std::clamp<std::int64_t>(i, 0, side - 1));
    else
        return AddressTexel<A>(TexelIndex<A>(i << TEXEL_BITS, side), side);
}

template <Address AU, Address AV>
void SamplePoint(const Sampler& s, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int count,
                 std::uint32_t* out)
{
    // Locals, so that the stores to `out` cannot make the compiler reload them.
    const std::uint32_t* const texels = s.texels;
    const int w = s.width, h = s.height;
    const std::uint32_t alphaOr = s.alphaOr;
    // Four pixels to one store, which the next stage's loads can forward from.
    for (int i = 0; i < count; i += 4) { // count is a whole number of groups
        pixel::U32x4 group;
        for (int k = 0; k < 4; ++k, u += du, v += dv) {
            const int x = AddressTexel<AU>(TexelIndex<AU>(u, w), w);
            const int y = AddressTexel<AV>(TexelIndex<AV>(v, h), h);
            group[k] = texels[y * w + x] | alphaOr;
        }
        pixel::Store4(out + i, reinterpret_cast<pixel::U8x16>(group));
    }
}

// Taps at floor(u·W − 0.5) and the next texel, weights in 1/256. Spans of
// axis-aligned triangles (ONE_ROW) keep their rows and row weights.
template <Address AU, Address AV, bool ONE_ROW>
void SampleLinear(const Sampler& s, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int count,
                  std::uint32_t* out)
{
    // Half a texel back to the tap, plus half a weight step to round the weight.
    constexpr std::int64_t OFFSET = -(TEXEL_ONE / 2) + (TEXEL_ONE >> 9);
    u += OFFSET;
    v += OFFSET;
    const std::uint32_t* const texels = s.texels;
    const int w = s.width, h = s.height;
    const std::uint32_t alphaOr = s.alphaOr;
    auto rowsAt = [&](auto insideV, std::int64_t vv, const std::uint32_t*& row0, const std::uint32_t*& row1) {
        const int ty = TexelIndex<AV>(vv, h);
        if constexpr (insideV) {
            row0 = texels + ty * w;
            row1 = row0 + w;
        } else {
            row0 = texels + AddressTexel<AV>(ty, h) * w;
            row1 = texels + AddressTexel<AV>(ty + 1, h) * w;
        }
        return pixel::RowWeightsFor(static_cast<std::uint32_t>(vv >> (TEXEL_BITS - 8)) & 0xFF);
    };
    const pixel::U8x16 alpha = reinterpret_cast<pixel::U8x16>(pixel::U32x4{} + alphaOr);
    auto sample = [&](auto insideU, auto insideV) {
        const std::uint32_t *row0, *row1;
        pixel::RowWeights weights = rowsAt(insideV, v, row0, row1);
        for (int i = 0; i < count; i += 4) { // count is a whole number of groups
            pixel::U16x8 columns[4];
            std::uint32_t fx[4];
            for (int k = 0; k < 4; ++k, u += du) {
                if constexpr (!ONE_ROW) {
                    weights = rowsAt(insideV, v, row0, row1);
                    v += dv;
                }
                const int tx = TexelIndex<AU>(u, w);
                fx[k] = static_cast<std::uint32_t>(u >> (TEXEL_BITS - 8)) & 0xFF;
                const int x0 = insideU ? tx : AddressTexel<AU>(tx, w);
                std::uint64_t upper, lower;
                if (insideU || (x0 == tx && tx + 1 < w)) { // both taps inside the row: one load each
                    std::memcpy(&upper, row0 + x0, sizeof upper);
                    std::memcpy(&lower, row1 + x0, sizeof lower);
                } else {
                    const int x1 = AddressTexel<AU>(tx + 1, w);
                    upper = row0[x0] | (std::uint64_t{row0[x1]} << 32);
                    lower = row1[x0] | (std::uint64_t{row1[x1]} << 32);
                }
                columns[k] = pixel::BlendRows(upper, lower, weights);
            }
            pixel::Store4(out + i, pixel::BlendColumns4(columns, fx) | alpha);
        }
    };
    // Coordinates move linearly, so when the span's first and last taps lie
    // inside the texture, all do and need no addressing.
    auto inside = [](std::int64_t first, std::int64_t last, int side) {
        return std::min(first, last) >= 0 && (std::max(first, last) >> TEXEL_BITS) + 1 < side;
    };
    const bool insideU = inside(u, u + du * (count - 1), w);
    const bool insideV = !ONE_ROW && inside(v, v + dv * (count - 1), h);
    if (insideU && insideV)
        sample(std::true_type{}, std::true_type{});
    else if (insideU)
        sample(std::true_type{}, std::false_type{});
    else if (insideV)
        sample(std::false_type{}, std::true_type{});
    else
        sample(std::false_type{}, std::false_type{});
}

// The same filter for an axis-aligned span that magnifies (at most one texel
// per pixel): the rows are blended once per texel column the span touches,
// then each pixel only blends two neighbouring columns. Gives the same
// pixels as SampleLinear.
template <Address AU, Address AV>
void SampleLinearMagnifiedRow(const Sampler& s, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t,
                              int count, std::uint32_t* out)
{
    constexpr std::int64_t OFFSET = -(TEXEL_ONE / 2) + (TEXEL_ONE >> 9);
    u += OFFSET;
    v += OFFSET;
    const std::uint32_t* const texels = s.texels;
    const int w = s.width, h = s.height;
    const std::uint32_t alphaOr = s.alphaOr;
    const int ty = TexelIndex<AV>(v, h);
    const std::uint32_t* row0 = texels + AddressTexel<AV>(ty, h) * w;
    const std::uint32_t* row1 = texels + AddressTexel<AV>(ty + 1, h) * w;
    const pixel::RowWeights weights =
        pixel::RowWeightsFor(static_cast<std::uint32_t>(v >> (TEXEL_BITS - 8)) & 0xFF);

    // Columns first … last + 1, two at a time (so one more may be made).
    const std::int64_t last = u + du * (count - 1);
    const std::int64_t first = std::min(u, last) >> TEXEL_BITS;
    const int columns = static_cast<int>((std::max(u, last) >> TEXEL_BITS) - first) + 2;
    pixel::U16x8 blended[(SPAN_CHUNK + 4) / 2];
    if (first >= 0 && first + ((columns + 1) & ~1) <= w) { // inside the row: no addressing
        for (int c = 0; c < columns; c += 2) {
            std::uint64_t upper, lower;
            std::memcpy(&upper, row0 + first + c, sizeof upper);
            std::memcpy(&lower, row1 + first + c, sizeof lower);
            blended[c / 2] = pixel::BlendRows(upper, lower, weights);
        }
    } else {
        for (int c = 0; c < columns; c += 2) {
            const int x0 = ColumnTexel<AU>(first + c, w), x1 = ColumnTexel<AU>(first + c + 1, w);
            blended[c / 2] = pixel::BlendRows(row0[x0] | (std::uint64_t{row0[x1]} << 32),
                                              row1[x0] | (std::uint64_t{row1[x1]} << 32), weights);
        }
    }
    const auto* lanes = reinterpret_cast<const std::uint16_t*>(blended);
    const pixel::U8x16 alpha = reinterpret_cast<pixel::U8x16>(pixel::U32x4{} + alphaOr);
    for (int i = 0; i < count; i += 4) { // count is a whole number of groups
        pixel::U16x8 columns[4];
        std::uint32_t fx[4];
        for (int k = 0; k < 4; ++k, u += du) {
            std::memcpy(&columns[k], lanes + 4 * ((u >> TEXEL_BITS) - first), sizeof columns[k]);
            fx[k] = static_cast<std::uint32_t>(u >> (TEXEL_BITS - 8)) & 0xFF;
        }
        pixel::Store4(out + i, pixel::BlendColumns4(columns, fx) | alpha);
    }
}

// No texture reads opaque white.
void SampleWhite(const Sampler&, std::int64_t, std::int64_t, std::int64_t, std::int64_t, int count, std::uint32_t* out)
{
    std::fill_n(out, count, 0xFFFFFFFFu);
}

enum class Walk { ANY, ONE_ROW, MAGNIFIED_ROW };

template <Address AU, Address AV>
SampleFunction PickFilter(Filter filter, Walk walk)
{
    if (filter == Filter::POINT)
        return SamplePoint<AU, AV>;
    switch (walk) {
    case Walk::MAGNIFIED_ROW: return SampleLinearMagnifiedRow<AU, AV>;
    case Walk::ONE_ROW: return SampleLinear<AU, AV, true>;
    default: return SampleLinear<AU, AV, false>;
    }
}

template <Address AU>
SampleFunction PickAddressV(Filter filter, Walk walk, Address av)
{
    switch (av) {
    case Address::WRAP_MASK: return PickFilter<AU, Address::WRAP_MASK>(filter, walk);
    case Address::WRAP_MODULO: return PickFilter<AU, Address::WRAP_MODULO>(filter, walk);
    default: return PickFilter<AU, Address::CLAMP>(filter, walk);
    }
}

void DiffuseSpan(const Span& span, int count, std::uint32_t* out)
{
    if (span.diffuseConstant) {
        std::fill_n(out, count, span.diffuse);
        return;
    }
    std::int64_t c[4] = {span.c[0], span.c[1], span.c[2], span.c[3]};
    constexpr std::int64_t ROUND = std::int64_t{1} << (COLOUR_BITS - 1);
    for (int i = 0; i < count; ++i) {
        std::uint32_t word = 0;
        for (int k = 0; k < 4; ++k) {
            const std::int64_t channel = std::clamp<std::int64_t>((c[k] + ROUND) >> COLOUR_BITS, 0, 255);
            word = (word << 8) | static_cast<std::uint32_t>(channel);
            c[k] += span.dc[k];
        }
        out[i] = word;
    }
}

// ---------------------------------------------------------------------------
// 6. Combine.

inline std::uint32_t Apply(const ChannelOp& op, std::uint32_t texture, std::uint32_t diffuse)
{
    const std::uint32_t a = op.a == Source::TEXTURE ? texture : diffuse;
    if (!op.modulate)
        return a;
    return pixel::Modulate(a, op.b == Source::TEXTURE ? texture : diffuse);
}

// Returns the combined span: out or, when modulating by opaque white changes
// nothing, the texture span itself.
const std::uint32_t* CombineSpan(const Pipeline& pipe, const Span& span, std::uint32_t* texture,
                                 const std::uint32_t* diffuse, int count, std::uint32_t* out)
{
    if (pipe.modulateBoth && span.diffuseConstant) {
        if (span.diffuse == 0xFFFFFFFFu)
            return texture;
        const pixel::U8x16 colour = reinterpret_cast<pixel::U8x16>(pixel::U32x4{} + span.diffuse);
        for (int i = 0; i < count; i += 4)
            pixel::Store4(out + i, pixel::Modulate4(pixel::Load4(texture + i), colour));
        return out;
    }
    if (pipe.modulateBoth) {
        for (int i = 0; i < count; i += 4)
            pixel::Store4(out + i, pixel::Modulate4(pixel::Load4(texture + i), pixel::Load4(diffuse + i)));
        return out;
    }
    const ChannelOp& c = pipe.colour;
    const ChannelOp& a = pipe.alpha;
    for (int i = 0; i < count; ++i)
        out[i] = (Apply(c, texture[i], diffuse[i]) & 0x00FFFFFFu) | (Apply(a, texture[i], diffuse[i]) & 0xFF000000u);
    return out;
}

// ---------------------------------------------------------------------------
// 7. Blend.

inline std::uint32_t Factor(DWORD blend, std::uint32_t sourceAlpha)
{
    switch (blend) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_SRCALPHA: return sourceAlpha;
    case D3DBLEND_INVSRCALPHA: return 255 - sourceAlpha;
    default: return 255; // ONE, and the factors not honoured
    }
}

// Four pixels at a time; the last group's lanes past the span are written
// back as they were read (the target's slack keeps them inside it).
template <typename Blend4>
void BlendGroups(const std::uint32_t* source, int count, std::uint32_t* target, Blend4 blend)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        pixel::Store4(target + i, blend(pixel::Load4(source + i), pixel::Load4(target + i)));
    if (i < count) {
        const pixel::U8x16 old = pixel::Load4(target + i);
        pixel::Store4(target + i, pixel::Select(LEADING_LANES[count - i], blend(pixel::Load4(source + i), old), old));
    }
}

void BlendSpan(const Pipeline& pipe, const std::uint32_t* source, int count, std::uint32_t* target)
{
    switch (pipe.blend) {
    case BlendMode::REPLACE:
        std::memcpy(target, source, sizeof(std::uint32_t) * static_cast<std::size_t>(count));
        return;
    case BlendMode::ALPHA:
        return BlendGroups(source, count, target, pixel::BlendAlpha4);
    case BlendMode::ADD:
        return BlendGroups(source, count, target, pixel::Add4);
    case BlendMode::GENERAL:
        for (int i = 0; i < count; ++i) {
            const std::uint32_t s = source[i], d = target[i];
            const std::uint32_t fs = Factor(pipe.srcBlend, s >> 24), fd = Factor(pipe.destBlend, s >> 24);
            std::uint32_t word = 0;
            for (int shift = 24; shift >= 0; shift -= 8) {
                const std::uint32_t x = ((s >> shift) & 0xFF) * fs + ((d >> shift) & 0xFF) * fd;
                word |= std::min<std::uint32_t>((x + 127) / 255, 255) << shift;
            }
            target[i] = word;
        }
        return;
    }
}

// Stages 5 to 7 over a span of at most SPAN_CHUNK pixels.
void ShadeChunk(const Pipeline& pipe, const Span& span)
{
    std::uint32_t texture[SPAN_CHUNK], diffuse[SPAN_CHUNK], combined[SPAN_CHUNK];
    const int groups = (span.count + 3) & ~3; // whole groups of four, the last one running past the span
    if (pipe.usesTexture)
        span.sample(pipe.sampler, span.u, span.v, span.du, span.dv, groups, texture);
    // A constant colour modulating the texture needs no diffuse span.
    if (pipe.usesDiffuse && !(pipe.modulateBoth && span.diffuseConstant))
        DiffuseSpan(span, groups, diffuse);
    BlendSpan(pipe, CombineSpan(pipe, span, texture, diffuse, groups, combined), span.count, span.target);
}

} // namespace

SampleFunction PickSampler(const Sampler& s, Filter filter, std::int64_t du, std::int64_t dv)
{
    if (!s.texels)
        return SampleWhite;
    const Walk walk = dv != 0                                   ? Walk::ANY
                      : (du <= TEXEL_ONE && du >= -TEXEL_ONE) ? Walk::MAGNIFIED_ROW
                                                                : Walk::ONE_ROW;
    switch (s.addressU) {
    case Address::WRAP_MASK: return PickAddressV<Address::WRAP_MASK>(filter, walk, s.addressV);
    case Address::WRAP_MODULO: return PickAddressV<Address::WRAP_MODULO>(filter, walk, s.addressV);
    default: return PickAddressV<Address::CLAMP>(filter, walk, s.addressV);
    }
}

void ShadeSpan(const Pipeline& pipe, const Span& span)
{
    if (span.count <= SPAN_CHUNK)
        return ShadeChunk(pipe, span);
    Span chunk = span;
    while (chunk.count > 0) {
        const int n = std::min(chunk.count, SPAN_CHUNK);
        const int rest = chunk.count - n;
        chunk.count = n;
        ShadeChunk(pipe, chunk);
        chunk.count = rest;
        chunk.target += n;
        chunk.u += chunk.du * n;
        chunk.v += chunk.dv * n;
        for (int c = 0; c < 4; ++c)
            chunk.c[c] += chunk.dc[c] * n;
    }
}

} // namespace raster
