// Colour arithmetic of the software rasteriser on 8-bit ARGB channels, four
// pixels at a time where it pays, in the compilers' portable vector types
// (SSE2 on x86, NEON on ARM, plain code elsewhere). Every result is exact
// integer arithmetic, so every build draws the same pixels:
//   product of two channels   (a·b + 127) / 255, i.e. a·b / 255 rounded
//   blend                      min(255, (s·fs + d·fd + 127) / 255), factors 0…255
//   bilinear tap               vertical then horizontal lerp, weights in 1/256,
//                              each step rounded to nearest
#pragma once

#include <cstdint>
#include <cstring>

namespace pixel {

using U8x16 = std::uint8_t __attribute__((vector_size(16)));
using U16x8 = std::uint16_t __attribute__((vector_size(16)));
using U32x4 = std::uint32_t __attribute__((vector_size(16)));
using U64x2 = std::uint64_t __attribute__((vector_size(16)));

inline U16x8 Splat(std::uint16_t x) { return U16x8{} + x; }

// Bytes 0…7 or 8…15 as 16-bit lanes (interleaved with zeros, one instruction on most targets).
inline U16x8 WidenLow(U8x16 x)
{
    const U8x16 zero{};
    return reinterpret_cast<U16x8>(
        __builtin_shufflevector(x, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}

inline U16x8 WidenHigh(U8x16 x)
{
    const U8x16 zero{};
    return reinterpret_cast<U16x8>(
        __builtin_shufflevector(x, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
}

// Two ARGB words held in one 64-bit value (the first in the low half) as
// eight 16-bit channels: b, g, r, a of the first, then of the second.
inline U16x8 Widen2(std::uint64_t both)
{
    return WidenLow(reinterpret_cast<U8x16>(U64x2{both, 0}));
}

// Lanes known to hold 0…255 back to bytes.
inline U8x16 Narrow(U16x8 low, U16x8 high)
{
    const U8x16 l = reinterpret_cast<U8x16>(low), h = reinterpret_cast<U8x16>(high);
    return __builtin_shufflevector(l, h, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
}

inline U8x16 Load4(const std::uint32_t* p)
{
    U8x16 x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

inline void Store4(std::uint32_t* p, U8x16 x) { std::memcpy(p, &x, sizeof x); }

// Per lane (x + 127) / 255 for x up to 255·255.
inline U16x8 Div255(U16x8 x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline std::uint32_t Mul255(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Channel-wise a × b of one pair of words.
inline std::uint32_t Modulate(std::uint32_t a, std::uint32_t b)
{
    return (Mul255(a >> 24, b >> 24) << 24) | (Mul255((a >> 16) & 0xFF, (b >> 16) & 0xFF) << 16) |
           (Mul255((a >> 8) & 0xFF, (b >> 8) & 0xFF) << 8) | Mul255(a & 0xFF, b & 0xFF);
}

// Channel-wise a × b of four pairs of words.
inline U8x16 Modulate4(U8x16 a, U8x16 b)
{
    return Narrow(Div255(WidenLow(a) * WidenLow(b)), Div255(WidenHigh(a) * WidenHigh(b)));
}

// Each pixel's alpha in all four of its lanes.
inline U16x8 AlphaLanes(U16x8 x) { return __builtin_shufflevector(x, x, 3, 3, 3, 3, 7, 7, 7, 7); }

// s · sa + d · (1 − sa) for four pixels.
inline U8x16 BlendAlpha4(U8x16 s, U8x16 d)
{
    const U16x8 sl = WidenLow(s), sh = WidenHigh(s);
    const U16x8 al = AlphaLanes(sl), ah = AlphaLanes(sh);
    return Narrow(Div255(sl * al + WidenLow(d) * (255 - al)), Div255(sh * ah + WidenHigh(d) * (255 - ah)));
}

// The pixels of x where the mask's lanes are set, of y elsewhere.
inline U8x16 Select(U32x4 mask, U8x16 x, U8x16 y)
{
    const U8x16 m = reinterpret_cast<U8x16>(mask);
    return (x & m) | (y & ~m);
}

// s + d, saturating, for four pixels.
inline U8x16 Add4(U8x16 s, U8x16 d)
{
    const U8x16 sum = s + d;
    return sum | static_cast<U8x16>(sum < s);
}

// Weights of a bilinear tap in 1/256 for every fraction f: lanes of 256 − f
// and of f, and the horizontal pair (256 − f for the left column's four
// lanes, f for the right column's).
struct TapWeights {
    std::uint16_t lower[256][8], upper[256][8], across[256][8];
};

constexpr TapWeights MakeTapWeights()
{
    TapWeights w{};
    for (int f = 0; f < 256; ++f)
        for (int lane = 0; lane < 8; ++lane) {
            w.lower[f][lane] = static_cast<std::uint16_t>(256 - f);
            w.upper[f][lane] = static_cast<std::uint16_t>(f);
            w.across[f][lane] = static_cast<std::uint16_t>(lane < 4 ? 256 - f : f);
        }
    return w;
}

inline constexpr TapWeights TAP_WEIGHTS = MakeTapWeights();

inline U16x8 LoadWeights(const std::uint16_t (&lanes)[8])
{
    U16x8 x;
    std::memcpy(&x, lanes, sizeof x);
    return x;
}

// The weights of the upper and lower row for a vertical fraction fy in 1/256.
struct RowWeights {
    U16x8 upper, lower;
};

inline RowWeights RowWeightsFor(std::uint32_t fy)
{
    return {LoadWeights(TAP_WEIGHTS.lower[fy]), LoadWeights(TAP_WEIGHTS.upper[fy])};
}

// Two neighbouring texels of the upper row and the same two of the lower row
// blended between the rows: eight lanes of 0…255, the left texel's first.
inline U16x8 BlendRows(std::uint64_t upper, std::uint64_t lower, const RowWeights& rows)
{
    return (Widen2(upper) * rows.upper + Widen2(lower) * rows.lower + 128) >> 8;
}

// Four pixels' pairs of row-blended columns (eight lanes each, as BlendRows
// gives), each blended with its horizontal fraction fx in 1/256: the left
// column's lanes of every pixel are added to its right column's.
inline U8x16 BlendColumns4(const U16x8 (&columns)[4], const std::uint32_t (&fx)[4])
{
    U64x2 sum[4];
    for (int k = 0; k < 4; ++k)
        sum[k] = reinterpret_cast<U64x2>(columns[k] * LoadWeights(TAP_WEIGHTS.across[fx[k]]));
    auto pair = [&](int k) {
        const U16x8 left = reinterpret_cast<U16x8>(__builtin_shufflevector(sum[k], sum[k + 1], 0, 2));
        const U16x8 right = reinterpret_cast<U16x8>(__builtin_shufflevector(sum[k], sum[k + 1], 1, 3));
        return (left + right + 128) >> 8;
    };
    return Narrow(pair(0), pair(2));
}

} // namespace pixel
