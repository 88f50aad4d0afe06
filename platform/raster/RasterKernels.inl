// The span kernels of stages 5 to 7, included by RasterStages.cpp once for
// every instruction set it builds them for, each time inside a namespace of
// its own (so nothing here may include a header). Every instruction set runs
// the same integer arithmetic and draws the same pixels.
//
// Two ways through a span:
//   staged  sample, diffuse and combine into span buffers, then blend: each
//           pass a short loop, which long spans are best served by
//   fused   short spans of the sprite and text case (texture × one constant
//           colour, replace, alpha or additive blend, power-of-two wrapping):
//           each group of four texels goes straight from the sampler to the
//           target, without the passes' fixed costs

namespace {

using pixel::U8x16;

constexpr int SPAN_CHUNK = 256; // pixels per pass of the stages, a whole number of groups of four
static_assert(SPAN_CHUNK % 4 == 0);

// Lane masks of the first 0…3 pixels of a group of four.
constexpr pixel::U32x4 LEADING_LANES[4] = {
    {0, 0, 0, 0}, {~0u, 0, 0, 0}, {~0u, ~0u, 0, 0}, {~0u, ~0u, ~0u, 0}};

// Eight pixels at a time where the includer says wide vectors pay
// (WIDE_VECTORS): each channel goes through the arithmetic of PixelMath.h,
// split into the even and the odd bytes of the pixels instead of their low
// and high halves, which needs no shuffle at any vector width. Templates, so
// that only the build that uses them makes them.
using U8x32 = std::uint8_t __attribute__((vector_size(32)));
using U16x16 = std::uint16_t __attribute__((vector_size(32)));
using U32x8 = std::uint32_t __attribute__((vector_size(32)));

template <typename V>
inline V Load8(const std::uint32_t* p)
{
    V x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

template <typename V>
inline void Store8(std::uint32_t* p, V x) { std::memcpy(p, &x, sizeof x); }

template <typename V>
inline V Div255Wide(V x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

template <typename V>
inline U16x16 EvenBytes(V x) { return reinterpret_cast<U16x16>(x) & 0xFF; }
template <typename V>
inline U16x16 OddBytes(V x) { return reinterpret_cast<U16x16>(x) >> 8; }
template <typename V>
inline U8x32 JoinBytes(V even, V odd) { return reinterpret_cast<U8x32>(even | (odd << 8)); }

template <typename V>
inline V Modulate8(V a, V b)
{
    return JoinBytes(Div255Wide(EvenBytes(a) * EvenBytes(b)), Div255Wide(OddBytes(a) * OddBytes(b)));
}

template <typename V>
inline V BlendAlpha8(V s, V d)
{
    const U32x8 alpha = reinterpret_cast<U32x8>(s) >> 24;
    const U16x16 a = reinterpret_cast<U16x16>(alpha | (alpha << 16)); // in both halves of each pixel
    const U16x16 rest = 255 - a;
    return JoinBytes(Div255Wide(EvenBytes(s) * a + EvenBytes(d) * rest),
                     Div255Wide(OddBytes(s) * a + OddBytes(d) * rest));
}

template <typename V>
inline V Add8(V s, V d)
{
    const V sum = s + d;
    return sum | static_cast<V>(sum < s);
}

// ---------------------------------------------------------------------------
// 5. Sample. Each sampler hands groups of four texels, as sink(first pixel,
// texels), to whatever consumes them; count is a whole number of groups.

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

template <Address AU, Address AV, typename Sink>
inline void SamplePoint(const Sampler& s, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int count,
                        Sink sink)
{
    // Locals, so that the sink's stores cannot make the compiler reload them.
    const std::uint32_t* const texels = s.texels;
    const int w = s.width, h = s.height;
    const std::uint32_t alphaOr = s.alphaOr;
    for (int i = 0; i < count; i += 4) {
        pixel::U32x4 group;
        for (int k = 0; k < 4; ++k, u += du, v += dv) {
            const int x = AddressTexel<AU>(TexelIndex<AU>(u, w), w);
            const int y = AddressTexel<AV>(TexelIndex<AV>(v, h), h);
            group[k] = texels[y * w + x] | alphaOr;
        }
        sink(i, reinterpret_cast<U8x16>(group));
    }
}

// Taps at floor(u·W − 0.5) and the next texel, weights in 1/256. Spans of
// axis-aligned triangles (ONE_ROW) keep their rows and row weights.
template <Address AU, Address AV, bool ONE_ROW, typename Sink>
inline void SampleLinear(const Sampler& s, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv,
                         int count, Sink sink)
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
    const U8x16 alpha = reinterpret_cast<U8x16>(pixel::U32x4{} + alphaOr);
    auto sample = [&](auto insideU, auto insideV) {
        const std::uint32_t *row0, *row1;
        pixel::RowWeights weights = rowsAt(insideV, v, row0, row1);
        for (int i = 0; i < count; i += 4) {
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
            sink(i, pixel::BlendColumns4(columns, fx) | alpha);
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
// pixels as SampleLinear. Spans of at most SPAN_CHUNK pixels.
template <Address AU, Address AV, typename Sink>
inline void SampleLinearMagnifiedRow(const Sampler& s, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t,
                                     int count, Sink sink)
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
    const U8x16 alpha = reinterpret_cast<U8x16>(pixel::U32x4{} + alphaOr);
    for (int i = 0; i < count; i += 4) {
        pixel::U16x8 pairs[4];
        std::uint32_t fx[4];
        for (int k = 0; k < 4; ++k, u += du) {
            std::memcpy(&pairs[k], lanes + 4 * ((u >> TEXEL_BITS) - first), sizeof pairs[k]);
            fx[k] = static_cast<std::uint32_t>(u >> (TEXEL_BITS - 8)) & 0xFF;
        }
        sink(i, pixel::BlendColumns4(pairs, fx) | alpha);
    }
}

template <Walk W, Address AU, Address AV, typename Sink>
inline void Sample(const Sampler& s, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int count,
                   Sink sink)
{
    if constexpr (W == Walk::POINT)
        SamplePoint<AU, AV>(s, u, v, du, dv, count, sink);
    else if constexpr (W == Walk::MAGNIFIED_ROW)
        SampleLinearMagnifiedRow<AU, AV>(s, u, v, du, dv, count, sink);
    else
        SampleLinear<AU, AV, W == Walk::ONE_ROW>(s, u, v, du, dv, count, sink);
}

// ---------------------------------------------------------------------------
// The staged way: span buffers between the stages.

template <Walk W, Address AU, Address AV>
void SampleInto(const Sampler& s, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int count,
                std::uint32_t* out)
{
    Sample<W, AU, AV>(s, u, v, du, dv, count, [out](int i, U8x16 texels) { pixel::Store4(out + i, texels); });
}

// No texture reads opaque white.
void SampleWhite(const Sampler&, std::int64_t, std::int64_t, std::int64_t, std::int64_t, int count, std::uint32_t* out)
{
    std::fill_n(out, count, 0xFFFFFFFFu);
}

template <Address AU>
SampleFunction PickAddressV(Walk walk, Address av)
{
    auto pick = [walk](auto v) -> SampleFunction {
        constexpr Address AV = decltype(v)::value;
        switch (walk) {
        case Walk::POINT: return SampleInto<Walk::POINT, AU, AV>;
        case Walk::MAGNIFIED_ROW: return SampleInto<Walk::MAGNIFIED_ROW, AU, AV>;
        case Walk::ONE_ROW: return SampleInto<Walk::ONE_ROW, AU, AV>;
        default: return SampleInto<Walk::ANY, AU, AV>;
        }
    };
    switch (av) {
    case Address::WRAP_MASK: return pick(std::integral_constant<Address, Address::WRAP_MASK>{});
    case Address::WRAP_MODULO: return pick(std::integral_constant<Address, Address::WRAP_MODULO>{});
    default: return pick(std::integral_constant<Address, Address::CLAMP>{});
    }
}

SampleFunction PickSampleInto(const Sampler& s, Walk walk)
{
    if (!s.texels)
        return SampleWhite;
    switch (s.addressU) {
    case Address::WRAP_MASK: return PickAddressV<Address::WRAP_MASK>(walk, s.addressV);
    case Address::WRAP_MODULO: return PickAddressV<Address::WRAP_MODULO>(walk, s.addressV);
    default: return PickAddressV<Address::CLAMP>(walk, s.addressV);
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
// texture × colour, or × diffuse when colour is null, over whole groups of four.
template <bool WIDE>
void ModulateGroups(const std::uint32_t* texture, const std::uint32_t* colour, const std::uint32_t* diffuse, int count,
                    std::uint32_t* out)
{
    int i = 0;
    if constexpr (WIDE) {
        const U8x32 constant = colour ? reinterpret_cast<U8x32>(U32x8{} + *colour) : U8x32{};
        for (; i + 8 <= count; i += 8)
            Store8(out + i, Modulate8(Load8<U8x32>(texture + i), colour ? constant : Load8<U8x32>(diffuse + i)));
    }
    const U8x16 constant = colour ? reinterpret_cast<U8x16>(pixel::U32x4{} + *colour) : U8x16{};
    for (; i < count; i += 4)
        pixel::Store4(out + i, pixel::Modulate4(pixel::Load4(texture + i), colour ? constant : pixel::Load4(diffuse + i)));
}

const std::uint32_t* CombineSpan(const Pipeline& pipe, const Span& span, std::uint32_t* texture,
                                 const std::uint32_t* diffuse, int count, std::uint32_t* out)
{
    if (pipe.modulateBoth && span.diffuseConstant) {
        if (span.diffuse == 0xFFFFFFFFu)
            return texture;
        ModulateGroups<WIDE_VECTORS>(texture, &span.diffuse, nullptr, count, out);
        return out;
    }
    if (pipe.modulateBoth) {
        ModulateGroups<WIDE_VECTORS>(texture, nullptr, diffuse, count, out);
        return out;
    }
    const ChannelOp& c = pipe.colour;
    const ChannelOp& a = pipe.alpha;
    for (int i = 0; i < count; ++i)
        out[i] = (Apply(c, texture[i], diffuse[i]) & 0x00FFFFFFu) | (Apply(a, texture[i], diffuse[i]) & 0xFF000000u);
    return out;
}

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

template <BlendMode B>
inline U8x16 Blend4(U8x16 source, U8x16 target)
{
    if constexpr (B == BlendMode::ALPHA)
        return pixel::BlendAlpha4(source, target);
    else if constexpr (B == BlendMode::ADD)
        return pixel::Add4(source, target);
    else
        return source;
}

// Four pixels at a time; the last group's lanes past the span are written
// back as they were read (the target's slack keeps them inside it).
template <BlendMode B>
void BlendGroups(const std::uint32_t* source, int count, std::uint32_t* target)
{
    int i = 0;
    if constexpr (WIDE_VECTORS) {
        for (; i + 8 <= count; i += 8) {
            const U8x32 s = Load8<U8x32>(source + i), d = Load8<U8x32>(target + i);
            Store8(target + i, B == BlendMode::ALPHA ? BlendAlpha8(s, d) : Add8(s, d));
        }
    }
    for (; i + 4 <= count; i += 4)
        pixel::Store4(target + i, Blend4<B>(pixel::Load4(source + i), pixel::Load4(target + i)));
    if (i < count) {
        const U8x16 old = pixel::Load4(target + i);
        pixel::Store4(target + i, pixel::Select(LEADING_LANES[count - i], Blend4<B>(pixel::Load4(source + i), old), old));
    }
}

void BlendSpan(const Pipeline& pipe, const std::uint32_t* source, int count, std::uint32_t* target)
{
    switch (pipe.blend) {
    case BlendMode::REPLACE:
        std::memcpy(target, source, sizeof(std::uint32_t) * static_cast<std::size_t>(count));
        return;
    case BlendMode::ALPHA:
        return BlendGroups<BlendMode::ALPHA>(source, count, target);
    case BlendMode::ADD:
        return BlendGroups<BlendMode::ADD>(source, count, target);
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
void ShadeStaged(const Pipeline& pipe, const Span& span)
{
    std::uint32_t texture[SPAN_CHUNK], diffuse[SPAN_CHUNK], combined[SPAN_CHUNK];
    const int groups = (span.count + 3) & ~3; // whole groups of four, the last one running past the span
    if (pipe.usesTexture)
        span.kernels.sample(pipe.sampler, span.u, span.v, span.du, span.dv, groups, texture);
    // A constant colour modulating the texture needs no diffuse span.
    if (pipe.usesDiffuse && !(pipe.modulateBoth && span.diffuseConstant))
        DiffuseSpan(span, groups, diffuse);
    BlendSpan(pipe, CombineSpan(pipe, span, texture, diffuse, groups, combined), span.count, span.target);
}

// ---------------------------------------------------------------------------
// The fused way, over a short span.

template <Walk W, bool TINTED, BlendMode B>
void ShadeFused(const Pipeline& pipe, const Span& span)
{
    std::uint32_t* const target = span.target;
    const int count = span.count;
    const U8x16 colour = reinterpret_cast<U8x16>(pixel::U32x4{} + span.diffuse);
    Sample<W, Address::WRAP_MASK, Address::WRAP_MASK>(
        pipe.sampler, span.u, span.v, span.du, span.dv, (count + 3) & ~3, [=](int i, U8x16 texels) {
            if constexpr (TINTED)
                texels = pixel::Modulate4(texels, colour);
            const U8x16 old = pixel::Load4(target + i);
            U8x16 out = Blend4<B>(texels, old);
            if (i + 4 > count) // the lanes past the span keep their pixels
                out = pixel::Select(LEADING_LANES[count - i], out, old);
            pixel::Store4(target + i, out);
        });
}

template <Walk W, bool TINTED>
ShadeFunction PickFusedBlend(BlendMode blend)
{
    switch (blend) {
    case BlendMode::REPLACE: return ShadeFused<W, TINTED, BlendMode::REPLACE>;
    case BlendMode::ALPHA: return ShadeFused<W, TINTED, BlendMode::ALPHA>;
    default: return ShadeFused<W, TINTED, BlendMode::ADD>;
    }
}

template <Walk W>
ShadeFunction PickFused(BlendMode blend, bool tinted)
{
    return tinted ? PickFusedBlend<W, true>(blend) : PickFusedBlend<W, false>(blend);
}

Kernels PickKernels(const Pipeline& pipe, Walk walk, bool diffuseConstant, std::uint32_t diffuse, bool fused)
{
    const Sampler& s = pipe.sampler;
    Kernels kernels{PickSampleInto(s, walk), nullptr};
    if (fused && pipe.modulateBoth && diffuseConstant && s.texels && pipe.blend != BlendMode::GENERAL &&
        s.addressU == Address::WRAP_MASK && s.addressV == Address::WRAP_MASK) {
        const bool tinted = diffuse != 0xFFFFFFFFu; // white modulates nothing
        switch (walk) {
        case Walk::POINT: kernels.shortSpans = PickFused<Walk::POINT>(pipe.blend, tinted); break;
        case Walk::MAGNIFIED_ROW: kernels.shortSpans = PickFused<Walk::MAGNIFIED_ROW>(pipe.blend, tinted); break;
        case Walk::ONE_ROW: kernels.shortSpans = PickFused<Walk::ONE_ROW>(pipe.blend, tinted); break;
        default: kernels.shortSpans = PickFused<Walk::ANY>(pipe.blend, tinted); break;
        }
    }
    return kernels;
}

} // namespace
