#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "creature/Member.h"
#include "engine/services/Angle.h"
#include "engine/services/FloatMath.h"
#include "engine/services/Random.h"
#include "platform/d3dx8.h"

namespace {

std::uint32_t Bits(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}

float FromBits(std::uint32_t b)
{
    return std::bit_cast<float>(b);
}

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float SMALLEST = std::numeric_limits<float>::denorm_min();

TEST(FloatMath, SpecialValuesFollowTheCLibrary)
{
    EXPECT_EQ(Bits(FloatSin(0.0f)), Bits(0.0f));
    EXPECT_EQ(Bits(FloatSin(-0.0f)), Bits(-0.0f));
    EXPECT_EQ(FloatCos(0.0f), 1.0f);
    EXPECT_EQ(FloatCos(-0.0f), 1.0f);
    for (float x : {INF, -INF, NOT_A_NUMBER}) {
        EXPECT_TRUE(std::isnan(FloatSin(x))) << x;
        EXPECT_TRUE(std::isnan(FloatCos(x))) << x;
    }
    // Below 2^-12 the sine rounds to its argument and the cosine to 1.
    for (float x : {SMALLEST, -SMALLEST, 1e-38f, 1e-20f, 0x1p-13f, -0x1p-13f}) {
        EXPECT_EQ(Bits(FloatSin(x)), Bits(x)) << x;
        EXPECT_EQ(FloatCos(x), 1.0f) << x;
    }
    EXPECT_EQ(FloatSin(std::numeric_limits<float>::max()), -0.521876514f);
    EXPECT_EQ(FloatCos(std::numeric_limits<float>::max()), 0.853021026f);

    const float HALF_PI = 1.57079637f, QUARTER_PI = 0.785398185f, THREE_QUARTER_PI = 2.3561945f;
    const struct {
        float y, x, angle;
    } atan2Cases[] = {
        {0.0f, 0.0f, 0.0f},    {-0.0f, 0.0f, -0.0f},  {0.0f, -0.0f, PI},    {-0.0f, -0.0f, -PI},
        {0.0f, 5.0f, 0.0f},    {-0.0f, 5.0f, -0.0f},  {0.0f, -5.0f, PI},    {-0.0f, -5.0f, -PI},
        {0.0f, INF, 0.0f},     {0.0f, -INF, PI},      {3.0f, 0.0f, HALF_PI}, {3.0f, -0.0f, HALF_PI},
        {-3.0f, 0.0f, -HALF_PI}, {INF, 7.0f, HALF_PI}, {-INF, -7.0f, -HALF_PI},
        {INF, INF, QUARTER_PI}, {-INF, INF, -QUARTER_PI}, {INF, -INF, THREE_QUARTER_PI},
        {-INF, -INF, -THREE_QUARTER_PI}, {2.0f, INF, 0.0f}, {-2.0f, INF, -0.0f},
        {2.0f, -INF, PI},      {-2.0f, -INF, -PI},    {1.0f, 1.0f, QUARTER_PI},
        {-1.0f, -1.0f, -THREE_QUARTER_PI},
        // Results that underflow round to zero or to the subnormal nearest y / x.
        {SMALLEST, 1.0f, SMALLEST}, {1e-30f, 1e30f, 0.0f}, {-1e-30f, 1e30f, -0.0f},
        {1e-30f, 1e10f, 0x1.16c2p-133f}, {1e-30f, -1e30f, PI}, {1e30f, 1e-30f, HALF_PI},
        {std::numeric_limits<float>::max(), SMALLEST, HALF_PI},
    };
    for (const auto& c : atan2Cases)
        EXPECT_EQ(Bits(FloatAtan2(c.y, c.x)), Bits(c.angle)) << "atan2(" << c.y << ", " << c.x << ")";
    for (float v : {NOT_A_NUMBER, 1.0f, INF, 0.0f}) {
        EXPECT_TRUE(std::isnan(FloatAtan2(NOT_A_NUMBER, v))) << v;
        EXPECT_TRUE(std::isnan(FloatAtan2(v, NOT_A_NUMBER))) << v;
    }
    // Of two NaNs, y's comes back, whatever order a compiler adds them in.
    const float nanY = FromBits(0x7FC00001u), nanX = FromBits(0xFFC00002u);
    EXPECT_EQ(Bits(FloatAtan2(nanY, nanX)), 0x7FC00001u);
    EXPECT_EQ(Bits(FloatAtan2(nanX, nanY)), 0xFFC00002u);
}

// The inputs whose exact results lie nearest a rounding boundary among all
// inputs the check tool tried (tools/CheckFloatMath.cpp): the double-precision
// evaluation cannot decide them and the double-double one must. The last sine
// and cosine rows are the floats nearest to a multiple of pi/2, overall and
// below 2^20, where the argument reductions cancel most.
TEST(FloatMath, HardCasesAreCorrectlyRounded)
{
    const struct {
        std::uint32_t x, result;
    } sinCases[] = {
        {0x73243F06u, 0x3E943A84u}, {0x46199998u, 0xBEB1FA5Du}, {0xC6199998u, 0x3EB1FA5Du},
        {0x55CAFB2Au, 0xBF7E7A17u}, {0x50A3E87Fu, 0x3F800000u},
    }, cosCases[] = {
        {0x6115CB11u, 0x3F78142Fu}, {0xE115CB11u, 0x3F78142Fu}, {0x59443C0Au, 0x3F425F62u},
        {0x5F18B878u, 0x3F7F14BBu}, {0x50A3E87Fu, 0xB10A4ED8u}, {0x437CE5F1u, 0xB18FD1DEu},
    };
    for (const auto& c : sinCases)
        EXPECT_EQ(Bits(FloatSin(FromBits(c.x))), c.result) << std::hexfloat << "sin " << FromBits(c.x);
    for (const auto& c : cosCases)
        EXPECT_EQ(Bits(FloatCos(FromBits(c.x))), c.result) << std::hexfloat << "cos " << FromBits(c.x);

    const struct {
        std::uint32_t y, x, result;
    } atan2Cases[] = {
        // Fin directions.
        {0x3DCEA9FAu, 0x3F7EB17Au, 0x3DCF042Eu}, {0xBB2BA138u, 0x3F7FFFC7u, 0xBB2BA145u},
        {0x3F24789Eu, 0x3F442D32u, 0x3F329D35u},
        // atan2(y, 1) and atan2(1, x).
        {0x3D8D6B23u, 0x3F800000u, 0x3D8D31C3u}, {0x3AD637FAu, 0x3F800000u, 0x3AD637EEu},
        {0x4C700518u, 0x3F800000u, 0x3FC90FDBu}, {0x3F800000u, 0x328885A3u, 0x3FC90FDBu},
        {0x3F800000u, 0x48E0F9E2u, 0x3611A6AAu}, {0x3F800000u, 0x402B116Eu, 0x3EB74BA4u},
        // Random pairs; in the first three y / x is exactly a boundary between
        // subnormals and the arc tangent lies a hair below it.
        {0x8EF773D2u, 0x59F773D2u, 0x80000000u}, {0xAE30356Bu, 0x763F2440u, 0x8000001Du},
        {0x160438C4u, 0x56800000u, 0x00108718u}, {0x60217447u, 0x64AFA2B5u, 0x3AEB545Bu},
        {0xD6F827EDu, 0xE368AA5Eu, 0xC0490FDBu}, {0x2425029Fu, 0x9B1A0276u, 0x3FC90FF8u},
    };
    for (const auto& c : atan2Cases)
        EXPECT_EQ(Bits(FloatAtan2(FromBits(c.y), FromBits(c.x))), c.result)
            << std::hexfloat << "atan2 " << FromBits(c.y) << ", " << FromBits(c.x);
}

// The float nearest to a long-double reference, or nothing when the reference
// lies too near a rounding boundary to tell. The margin is far above the
// reference's own error, and above that of a C library whose long-double sine
// reduces by a 66-bit pi (an error of about |x| 2^-66).
bool Nearest(long double ref, float argument, float& out)
{
    constexpr long double RELATIVE_MARGIN = 0x1p-12L; // of a float spacing
    const long double absoluteMargin = std::fabs(static_cast<long double>(argument)) * 0x1p-60L;
    out = static_cast<float>(ref);
    for (float neighbour : {std::nextafter(out, INF), std::nextafter(out, -INF)}) {
        const long double spacing = std::fabs(static_cast<long double>(neighbour) - out);
        const long double mid = (static_cast<long double>(neighbour) + out) / 2;
        if (std::fabs(ref - mid) < RELATIVE_MARGIN * spacing + absoluteMargin)
            return false;
    }
    return true;
}

// Every angle the program can give a fin or a goal, and the fin's direction:
// all 65536 fractions of a turn NextRandom can draw.
TEST(FloatMath, EveryAngleTheProgramDrawsIsCorrectlyRounded)
{
    static_assert(std::numeric_limits<long double>::digits >= 64, "the reference needs extended precision");
    int decided = 0;
    for (int n = 0; n <= 65535; ++n) {
        const float a = n * RANDOM_TO_FRACTION * TWO_PI;
        float expected;
        if (Nearest(sinl(a), a, expected)) {
            EXPECT_EQ(Bits(FloatSin(a)), Bits(expected)) << std::hexfloat << "sin " << a;
            decided += 1;
        }
        if (Nearest(cosl(a), a, expected)) {
            EXPECT_EQ(Bits(FloatCos(a)), Bits(expected)) << std::hexfloat << "cos " << a;
        }

        const D3DXVECTOR3 offset = {FloatCos(a) * MEMBER_OFFSET_RADIUS, FloatSin(a) * MEMBER_OFFSET_RADIUS, 0.0f};
        D3DXVECTOR3 direction;
        D3DXVec3Normalize(&direction, &offset);
        if (Nearest(atan2l(direction.y, direction.x), 0.0f, expected)) {
            EXPECT_EQ(Bits(FloatAtan2(direction.y, direction.x)), Bits(expected))
                << std::hexfloat << "atan2 " << direction.y << ", " << direction.x;
        }
    }
    EXPECT_GT(decided, 65000);
}

// A seeded sample of arguments of every magnitude up to 2^10 (the phases and
// rolls of long runs grow), with both signs, against the long-double library.
TEST(FloatMath, SeededSampleMatchesTheLongDoubleReference)
{
    std::mt19937 generator(14);
    std::uniform_int_distribution<std::uint32_t> mantissa(0, 0x7FFFFF);
    std::uniform_int_distribution<std::uint32_t> exponent(127 - 40, 127 + 9);
    std::uniform_int_distribution<std::uint32_t> atanExponent(127 - 60, 127 + 60);
    const auto draw = [&](std::uniform_int_distribution<std::uint32_t>& e) {
        const std::uint32_t sign = (generator() & 1u) << 31;
        return FromBits(sign | e(generator) << 23 | mantissa(generator));
    };
    constexpr int SAMPLE = 1 << 18;
    int skipped = 0;
    for (int i = 0; i < SAMPLE; ++i) {
        const float x = draw(exponent);
        float expected;
        if (Nearest(sinl(x), x, expected)) {
            ASSERT_EQ(Bits(FloatSin(x)), Bits(expected)) << std::hexfloat << "sin " << x;
        } else {
            skipped += 1;
        }
        if (Nearest(cosl(x), x, expected)) {
            ASSERT_EQ(Bits(FloatCos(x)), Bits(expected)) << std::hexfloat << "cos " << x;
        }
        ASSERT_EQ(Bits(FloatSin(-x)), Bits(-FloatSin(x))) << std::hexfloat << x;
        ASSERT_EQ(Bits(FloatCos(-x)), Bits(FloatCos(x))) << std::hexfloat << x;

        const float y = draw(atanExponent), z = draw(atanExponent);
        if (Nearest(atan2l(y, z), 0.0f, expected)) {
            ASSERT_EQ(Bits(FloatAtan2(y, z)), Bits(expected)) << std::hexfloat << "atan2 " << y << ", " << z;
        }
        ASSERT_EQ(Bits(FloatAtan2(-y, z)), Bits(-FloatAtan2(y, z))) << std::hexfloat << y << ", " << z;
    }
    EXPECT_LT(skipped, SAMPLE / 100);
}

} // namespace
