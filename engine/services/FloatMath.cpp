#include "engine/services/FloatMath.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/services/DoubleDouble.h"

// Each function first evaluates in double precision with a proven error bound
// and rounds to float when every value within the bound rounds to the same
// float. Otherwise (a few inputs in a hundred million) it evaluates again in
// double-double with a bound about 2^-95 relative, far below the distance to
// the nearest rounding boundary of any input: tools/CheckFloatMath.cpp checks
// the sine and cosine of every float (the nearest comes within 2^-32 of a
// float spacing) and billions of atan2 pairs. Only atan2 inputs whose quotient
// y/x is itself a boundary between subnormals come nearer; there the
// double-double value is that quotient less a tiny term of the right sign, and
// still rounds correctly.
// Only plain double operations in a fixed order are used, so x86-64 and i686
// with SSE2 give the same bits.

namespace {

// Relative error bounds of the two evaluations, with a margin of at least
// four over the worst case of their rounding and truncation errors.
constexpr double FAST_ERROR = 0x1p-49;
constexpr double ATAN_FAST_ERROR = 0x1p-48;
constexpr double EXACT_ERROR = 0x1p-95;

// pi and pi/2 to 106 bits.
constexpr DoubleDouble HALF_PI_EXACT = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr DoubleDouble PI_EXACT = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};

// Correctly rounded angles for the exact cases of atan2.
constexpr float ROUNDED_PI = 0x1.921fb6p+1f;
constexpr float ROUNDED_HALF_PI = 0x1.921fb6p+0f;
constexpr float ROUNDED_QUARTER_PI = 0x1.921fb6p-1f;
constexpr float ROUNDED_THREE_QUARTER_PI = 0x1.2d97c8p+1f;

// The largest float below pi/4: smaller arguments need no reduction.
constexpr float BELOW_QUARTER_PI = 0x1.921fb4p-1f;

// Below this the fast evaluation reduces by Cody and Waite's method with pi/2
// in three parts: the first two of 33 bits, so their products with a quadrant
// count below 2^20 are exact, the third the double nearest to the rest.
constexpr float CODY_WAITE_LIMIT = 0x1p20f;
constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1;
constexpr double HALF_PI_1 = 0x1.921fb544p+0;
constexpr double HALF_PI_2 = 0x1.0b4611a6p-34;
constexpr double HALF_PI_3 = 0x1.3198a2e037073p-69;

// The binary digits of 2/pi, most significant first, behind one word of
// zeros that stands for the bits above the binary point. 12 words reach far
// enough for the largest float.
constexpr std::uint32_t TWO_OVER_PI_BITS[] = {
    0x00000000, 0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041,
    0xFE5163AB, 0xDEBBC561, 0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C,
};
constexpr int WINDOW_WORDS = 6;

// 1/n! for n = 0 … 29, the Taylor coefficients of sine and cosine.
constexpr DoubleDouble INVERSE_FACTORIALS[] = {
    {0x1.0000000000000p+0, 0x0.0p+0}, // 1/0!
    {0x1.0000000000000p+0, 0x0.0p+0}, // 1/1!
    {0x1.0000000000000p-1, 0x0.0p+0}, // 1/2!
    {0x1.5555555555555p-3, 0x1.5555555555555p-57}, // 1/3!
    {0x1.5555555555555p-5, 0x1.5555555555555p-59}, // 1/4!
    {0x1.1111111111111p-7, 0x1.1111111111111p-63}, // 1/5!
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65}, // 1/6!
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73}, // 1/7!
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76}, // 1/8!
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73}, // 1/9!
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76}, // 1/10!
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80}, // 1/11!
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83}, // 1/12!
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87}, // 1/13!
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92}, // 1/14!
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97}, // 1/15!
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101}, // 1/16!
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103}, // 1/17!
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107}, // 1/18!
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112}, // 1/19!
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120}, // 1/20!
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120}, // 1/21!
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124}, // 1/22!
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130}, // 1/23!
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135}, // 1/24!
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139}, // 1/25!
    {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd16540p-143}, // 1/26!
    {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149}, // 1/27!
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153}, // 1/28!
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157}, // 1/29!
};

// atan(k/64) for k = 0 … 64.
constexpr DoubleDouble ATAN_OF_SIXTYFOURTHS[] = {
    {0x0.0p+0, 0x0.0p+0},
    {0x1.fff555bbb729bp-7, -0x1.220c39d4dff50p-61},
    {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60},
    {0x1.7fb818430da2ap-5, -0x1.86ef8f794f105p-63},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
    {0x1.3f59f0e7c559dp-4, 0x1.ac4ce285df847p-58},
    {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58},
    {0x1.be39ebe6f07c3p-4, 0x1.f7b8f29a05987p-58},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.1e1fafb043727p-3, -0x1.b485914dacf8cp-59},
    {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57},
    {0x1.5c9811e3ec26ap-3, -0x1.054ab2c010f3dp-58},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},
    {0x1.9a6a8e96c8626p-3, 0x1.cf601e7b4348ep-59},
    {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61},
    {0x1.d77d5df205736p-3, 0x1.c648d1534597ep-57},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.09dc597d86362p-2, 0x1.62e47390cb865p-56},
    {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57},
    {0x1.278372057ef46p-2, -0x1.077cdd36dfc81p-56},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},
    {0x1.44aa436c2af0ap-2, -0x1.5d5e43c55b3bap-56},
    {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57},
    {0x1.614840309cfe2p-2, -0x1.a725715711f00p-56},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.7d5604b63b3f7p-2, 0x1.69c885c2b249ap-56},
    {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56},
    {0x1.98cd5454d6b18p-2, 0x1.9e6c988fd0a77p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},
    {0x1.b3a911da65c6cp-2, 0x1.ae187b1ca5040p-56},
    {0x1.c0db4c94ec9f0p-2, -0x1.cc1ce70934c34p-56},
    {0x1.cde53432c1351p-2, -0x1.a2cfa4418f1adp-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.e77eb7f175a34p-2, 0x1.0e53dc1bf3435p-56},
    {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57},
    {0x1.0039c73c1a40cp-1, -0x1.b32c949c9d593p-55},
    {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56},
    {0x1.0c6145b5b43dap-1, 0x1.974fa13b5404fp-58},
    {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58},
    {0x1.1835a88be7c13p-1, 0x1.c621cec00c301p-55},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.23b71e2cc9e6ap-1, 0x1.c421c9f38224ep-57},
    {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56},
    {0x1.2ee628406cbcap-1, 0x1.c5d5e9ff0cf8dp-55},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},
    {0x1.39c391cd4171ap-1, -0x1.2304331d8bf46p-55},
    {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644f0p-56},
    {0x1.445065b795b56p-1, -0x1.f76d0163f79c8p-56},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.4e8de5bb6ec04p-1, 0x1.4a33dbeb3796cp-55},
    {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55},
    {0x1.587d81f732fbbp-1, -0x1.5e5c9d8c5a950p-56},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},
    {0x1.6220d115d7b8ep-1, -0x1.2b785350ee8c1p-57},
    {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56},
    {0x1.6b798920b3d99p-1, -0x1.a80386188c50ep-55},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.748978fba8e0fp-1, 0x1.7b2a6165884a1p-59},
    {0x1.78f6bbd5d315ep-1, 0x1.406a089803740p-55},
    {0x1.7d528289fa093p-1, 0x1.560821e2f3aa9p-55},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},
    {0x1.85d69576cc2c5p-1, 0x1.6b66e7fc8b8c3p-57},
    {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55},
    {0x1.8e17aa99cc05ep-1, -0x1.ec182ab042f61p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};
constexpr double SIXTYFOURTHS = 64.0;

// 2^e, for e within the normal range of double.
double PowerOfTwo(int e)
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
}

// A finite, non-negative argument as r + quadrant × pi/2 (modulo 2 pi) with |r| <= pi/4.
struct Reduced {
    DoubleDouble r;
    int quadrant;
};

// Payne–Hanek reduction, exact enough for every float: a = m × 2^shift with
// an integer m of 24 bits, and a × 2/pi is needed only modulo 4, so the digits
// of 2/pi that would give multiples of 4 are skipped and a 192-bit window of
// the rest is multiplied by m in integer arithmetic. The top two bits of the
// product are the quadrant and the other 190 the fraction of a quarter turn,
// correct but for the last 25. The float nearest to a multiple of pi/2,
// 0x1.47d0fep+34, gives that fraction 29 leading zeros, which leaves more than
// the 106 bits a double-double holds.
Reduced ReduceQuarterTurns(float a)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(a);
    const std::uint32_t m = (bits & 0x7FFFFFu) | 0x800000u;
    const int shift = static_cast<int>(bits >> 23) - 150;

    // Index, in TWO_OVER_PI_BITS, of the digit worth 2 once scaled by 2^shift.
    const int first = shift + 30;
    const int word = first / 32;
    const int bit = first % 32;
    std::uint32_t window[WINDOW_WORDS];
    for (int k = 0; k < WINDOW_WORDS; ++k)
        window[k] = bit == 0 ? TWO_OVER_PI_BITS[word + k]
                             : (TWO_OVER_PI_BITS[word + k] << bit) | (TWO_OVER_PI_BITS[word + k + 1] >> (32 - bit));

    std::uint32_t product[WINDOW_WORDS];
    std::uint64_t carry = 0;
    for (int k = WINDOW_WORDS - 1; k >= 0; --k) {
        const std::uint64_t p = static_cast<std::uint64_t>(m) * window[k] + carry;
        product[k] = static_cast<std::uint32_t>(p);
        carry = p >> 32;
    }

    int quadrant = static_cast<int>(product[0] >> 30);
    product[0] &= 0x3FFFFFFFu;
    const bool negative = (product[0] & 0x20000000u) != 0;
    if (negative) {
        // A fraction of a half or more belongs to the next quadrant: 2^190 − fraction.
        quadrant = (quadrant + 1) & 3;
        std::uint64_t borrow = 1;
        for (int k = WINDOW_WORDS - 1; k >= 0; --k) {
            const std::uint64_t v = static_cast<std::uint64_t>(~product[k]) + borrow;
            product[k] = static_cast<std::uint32_t>(v);
            borrow = v >> 32;
        }
        product[0] &= 0x3FFFFFFFu;
    }

    // Normalise the 190-bit fraction so its leading one is bit 63 of u0.
    std::uint64_t u0 = (static_cast<std::uint64_t>(product[0]) << 32) | product[1];
    std::uint64_t u1 = (static_cast<std::uint64_t>(product[2]) << 32) | product[3];
    const std::uint64_t u2 = (static_cast<std::uint64_t>(product[4]) << 32) | product[5];
    const int zeros = std::countl_zero(u0);
    u0 = (u0 << zeros) | (u1 >> (63 - zeros) >> 1);
    u1 = (u1 << zeros) | (u2 >> (63 - zeros) >> 1);

    // The fraction's top 106 bits as two exactly converted 53-bit integers.
    const auto hiBits = static_cast<std::int64_t>(u0 >> 11);
    const auto loBits = static_cast<std::int64_t>(((u0 & 0x7FFu) << 42) | (u1 >> 22));
    const DoubleDouble fraction = {static_cast<double>(hiBits) * PowerOfTwo(-51 - zeros),
                                   static_cast<double>(loBits) * PowerOfTwo(-104 - zeros)};
    const DoubleDouble r = Multiply(fraction, HALF_PI_EXACT);
    return {negative ? Negate(r) : r, quadrant};
}

// The same for a < 2^20 to within 2^-100 absolute, which is enough for the
// fast evaluation: a − k × part 1 is exact, and so is the sum with k × part 2.
Reduced ReduceCodyWaite(float a)
{
    const double k = static_cast<double>(static_cast<std::int32_t>(a * TWO_OVER_PI + 0.5));
    const double t = a - k * HALF_PI_1;
    const DoubleDouble s = TwoSum(t, -(k * HALF_PI_2));
    return {FastTwoSum(s.hi, s.lo - k * HALF_PI_3), static_cast<std::int32_t>(k) & 3};
}

Reduced ReduceFast(float a)
{
    if (a <= BELOW_QUARTER_PI)
        return {{a, 0.0}, 0};
    return a < CODY_WAITE_LIMIT ? ReduceCodyWaite(a) : ReduceQuarterTurns(a);
}

Reduced ReduceExact(float a)
{
    if (a <= BELOW_QUARTER_PI)
        return {{a, 0.0}, 0};
    return ReduceQuarterTurns(a);
}

// The coefficient of r^n in the series of sine (odd n) or cosine (even n).
double TaylorCoefficient(int n)
{
    return (n / 2) % 2 == 0 ? INVERSE_FACTORIALS[n].hi : -INVERSE_FACTORIALS[n].hi;
}

// c(n) + c(n + 2) z + c(n + 4) z^2 + … + c(n + 14) z^7, in pairs so that
// half the multiplications run side by side.
double SeriesFast(double z, int n)
{
    const double z2 = z * z;
    double p = TaylorCoefficient(n + 12) + z * TaylorCoefficient(n + 14);
    for (int m = n + 8; m >= n; m -= 4)
        p = (TaylorCoefficient(m) + z * TaylorCoefficient(m + 2)) + z2 * p;
    return p;
}

// sin r and cos r for |r| <= pi/4 (r = hi + lo, |lo| <= ulp(hi) / 2) by their
// Taylor series, truncated at 2^-58 relative; all roundings together stay
// below 3 × 2^-53 relative.
double SinFast(DoubleDouble r)
{
    const double z = r.hi * r.hi;
    return r.hi + (r.lo + r.hi * (z * SeriesFast(z, 3)));
}

double CosFast(DoubleDouble r)
{
    const double z = r.hi * r.hi;
    return 1.0 + (z * SeriesFast(z, 2) - r.hi * r.lo);
}

// The same series in double-double, to within 2^-115 relative.
DoubleDouble SeriesExact(DoubleDouble z, int firstIndex)
{
    constexpr int TERMS = 15;
    DoubleDouble acc = {0.0, 0.0};
    for (int k = TERMS - 1; k >= 0; --k) {
        const DoubleDouble c = INVERSE_FACTORIALS[firstIndex + 2 * k];
        acc = Add(Multiply(acc, z), k % 2 == 0 ? c : Negate(c));
    }
    return acc;
}

DoubleDouble SinExact(DoubleDouble r)
{
    return Multiply(r, SeriesExact(Multiply(r, r), 1));
}

DoubleDouble CosExact(DoubleDouble r)
{
    return SeriesExact(Multiply(r, r), 0);
}

// How far hi + lo lies above the rounding boundary below f and below the one
// above it (exact in sign; in size to within a rounding of double). The
// differences to hi are exact: hi and the boundaries are within a factor two.
struct Margins {
    double below, above;
};

Margins MarginsAround(DoubleDouble v, float f)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
    const double nearest = f;
    const double above = (nearest + std::bit_cast<float>(bits + 1)) * 0.5;
    const double below = bits == 0 ? -INFINITY : (nearest + std::bit_cast<float>(bits - 1)) * 0.5;
    return {TwoSum(v.hi - below, v.lo).hi, TwoSum(above - v.hi, -v.lo).hi};
}

// Writes the float nearest to hi + lo and tells whether every value within
// err of hi + lo rounds to that same float.
bool RoundNearest(DoubleDouble v, double err, float& out)
{
    v = TwoSum(v.hi, v.lo); // so that hi is hi + lo rounded
    const bool negative = v.hi < 0.0;
    if (negative)
        v = Negate(v);
    // hi + lo rounds like hi, except when hi lies on a boundary and lo decides.
    float f = static_cast<float>(v.hi);
    Margins m = MarginsAround(v, f);
    if (m.below < 0.0 || m.above < 0.0) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
        f = std::bit_cast<float>(m.below < 0.0 ? bits - 1 : bits + 1);
        m = MarginsAround(v, f);
    }
    out = negative ? -f : f;
    return m.below > err && m.above > err;
}

// sin(a + quarters × pi/2) for finite a >= 0.
float SinOfQuarterTurns(float a, int quarters)
{
    const Reduced fast = ReduceFast(a);
    const int quadrant = (fast.quadrant + quarters) & 3;
    const double value = (quadrant & 1) != 0 ? CosFast(fast.r) : SinFast(fast.r);
    float result;
    if (!RoundNearest({value, 0.0}, std::fabs(value) * FAST_ERROR, result)) {
        const Reduced exact = ReduceExact(a);
        const int exactQuadrant = (exact.quadrant + quarters) & 3;
        const DoubleDouble v = (exactQuadrant & 1) != 0 ? CosExact(exact.r) : SinExact(exact.r);
        RoundNearest(v, std::fabs(v.hi) * EXACT_ERROR, result);
        return (exactQuadrant & 2) != 0 ? -result : result;
    }
    return (quadrant & 2) != 0 ? -result : result;
}

// atan2 for finite positive y and x, the angle in 0 … pi when x's sign is
// given: base ± atan(small/large) with small/large <= 1, and that arc tangent
// as atan(k/64) + atan(u), u = (q − k/64) / (1 + q k/64), |u| <= 1/128.
float PositiveAtan2(float ay, float ax, bool xNegative)
{
    const bool steep = ay > ax;
    const double small = steep ? ax : ay;
    const double large = steep ? ay : ax;
    const DoubleDouble base = steep ? HALF_PI_EXACT : xNegative ? PI_EXACT : DoubleDouble{0.0, 0.0};
    const bool subtract = steep != xNegative;

    const double q = small / large;
    const int k = static_cast<int>(q * SIXTYFOURTHS + 0.5);
    const double c = k / SIXTYFOURTHS;
    const DoubleDouble table = ATAN_OF_SIXTYFOURTHS[k];

    // atan u to within 2^-70 relative: u − u^3/3 + … + u^9/9.
    const double u = (q - c) / (1.0 + q * c);
    const double z = u * u;
    double p = 1.0 / 9.0;
    for (int n = 7; n >= 3; n -= 2)
        p = (n % 4 == 1 ? 1.0 : -1.0) / n + z * p;
    const double atanU = u + u * (z * p);

    const double sign = subtract ? -1.0 : 1.0;
    const DoubleDouble s = TwoSum(base.hi, sign * table.hi);
    const DoubleDouble fast = {s.hi, s.lo + (base.lo + sign * (table.lo + atanU))};
    float result;
    if (RoundNearest(fast, std::fabs(fast.hi) * ATAN_FAST_ERROR, result))
        return result;

    // atan u to within 2^-120 relative, all of it in double-double.
    constexpr int TERMS = 9;
    const DoubleDouble qq = Divide({small, 0.0}, {large, 0.0});
    const DoubleDouble uu = Divide(Add(qq, {-c, 0.0}), Add({1.0, 0.0}, Multiply(qq, {c, 0.0})));
    const DoubleDouble zz = Multiply(uu, uu);
    DoubleDouble acc = {0.0, 0.0};
    for (int n = TERMS - 1; n >= 0; --n)
        acc = Add(Multiply(acc, zz), Divide({n % 2 == 0 ? 1.0 : -1.0, 0.0}, {2.0 * n + 1.0, 0.0}));
    const DoubleDouble t = Add(table, Multiply(uu, acc));
    const DoubleDouble exact = Add(base, subtract ? Negate(t) : t);
    RoundNearest(exact, std::fabs(exact.hi) * EXACT_ERROR, result);
    return result;
}

} // namespace

float FloatSin(float x)
{
    if (x == 0.0f)
        return x;
    if (!std::isfinite(x))
        return x - x;
    const float s = SinOfQuarterTurns(std::fabs(x), 0);
    return x < 0.0f ? -s : s;
}

float FloatCos(float x)
{
    if (!std::isfinite(x))
        return x - x;
    return SinOfQuarterTurns(std::fabs(x), 1); // cos x = sin(|x| + pi/2)
}

float FloatAtan2(float y, float x)
{
    // The NaN returned is y's or else x's, quieted: x + y would leave the
    // choice to the order the compiler gives the operands.
    if (std::isnan(y))
        return y + y;
    if (std::isnan(x))
        return x + x;
    const float ay = std::fabs(y);
    const float ax = std::fabs(x);
    const bool xNegative = std::signbit(x);
    float angle;
    if (ay == 0.0f)
        angle = xNegative ? ROUNDED_PI : 0.0f;
    else if (std::isinf(ay))
        angle = !std::isinf(ax) ? ROUNDED_HALF_PI : xNegative ? ROUNDED_THREE_QUARTER_PI : ROUNDED_QUARTER_PI;
    else if (std::isinf(ax))
        angle = xNegative ? ROUNDED_PI : 0.0f;
    else if (ax == 0.0f)
        angle = ROUNDED_HALF_PI;
    else
        angle = PositiveAtan2(ay, ax, xNegative);
    return std::signbit(y) ? -angle : angle;
}
