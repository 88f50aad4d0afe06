// Proves that FloatSin, FloatCos and FloatAtan2 are correctly rounded: every
// result is compared with the long-double evaluation of the C library, and
// where that lies too near a rounding boundary to decide, with MPFR rounding
// straight to float. Checked: sine and cosine of every finite float; atan2 of
// every direction a fin can have (the offsets of all angles in -8 … 8), of
// (y, 1) and (1, x) for every positive finite float, and of a seeded sample of
// random pairs. It also confirms that the long-double reference is as
// accurate as the screening assumes and that no float lies so near a multiple
// of pi/2 that the reduction could run short of bits.
//
//   check_float_math [threads]
//
// Prints the figures and the hard cases (inputs nearest a rounding boundary)
// as table rows for the tests; exits 1 on any mismatch.
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "creature/Member.h"
#include "engine/services/FloatMath.h"
#include "platform/d3dx8.h"

namespace {

// A long-double result nearer than this to a rounding boundary, in units of
// the float spacing, is settled with MPFR. The reference's own error is below
// 2^-60 relative (checked below), about 2^-36 of a float spacing.
constexpr long double SETTLE_DISTANCE = 0x1p-30L;
constexpr int HARD_CASES_KEPT = 6;
constexpr std::uint64_t CHUNK = 1u << 20;
constexpr int MPFR_BITS = 256;

float FloatFromBits(std::uint32_t b)
{
    return std::bit_cast<float>(b);
}

std::uint32_t Bits(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}


enum class Function { Sin, Cos, Atan2 };
const char* const FUNCTION_NAMES[] = {"sin", "cos", "atan2"};

// The correctly rounded float: 24 bits, float's exponent range, subnormals.
float MpfrRounded(Function f, float a, float b)
{
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-148);
    mpfr_set_emax(128);
    mpfr_t x, y, r;
    mpfr_inits2(24, x, y, r, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_flt(x, a, MPFR_RNDN);
    mpfr_set_flt(y, b, MPFR_RNDN);
    int t = 0;
    switch (f) {
    case Function::Sin: t = mpfr_sin(r, x, MPFR_RNDN); break;
    case Function::Cos: t = mpfr_cos(r, x, MPFR_RNDN); break;
    case Function::Atan2: t = mpfr_atan2(r, x, y, MPFR_RNDN); break;
    }
    mpfr_subnormalize(r, t, MPFR_RNDN);
    const float result = mpfr_get_flt(r, MPFR_RNDN);
    mpfr_clears(x, y, r, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return result;
}

long double Reference(Function f, float a, float b)
{
    switch (f) {
    case Function::Sin: return sinl(a);
    case Function::Cos: return cosl(a);
    case Function::Atan2: return atan2l(a, b);
    }
    return 0.0L;
}

float Ours(Function f, float a, float b)
{
    switch (f) {
    case Function::Sin: return FloatSin(a);
    case Function::Cos: return FloatCos(a);
    case Function::Atan2: return FloatAtan2(a, b);
    }
    return 0.0f;
}

// The exact value's distance from the nearest rounding boundary, in float spacings (log2).
double MpfrBoundaryDistanceLog2(Function f, float a, float b, float rounded)
{
    mpfr_t x, y, exact, mid, spacing;
    mpfr_inits2(MPFR_BITS, x, y, exact, mid, spacing, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_flt(x, a, MPFR_RNDN);
    mpfr_set_flt(y, b, MPFR_RNDN);
    switch (f) {
    case Function::Sin: mpfr_sin(exact, x, MPFR_RNDN); break;
    case Function::Cos: mpfr_cos(exact, x, MPFR_RNDN); break;
    case Function::Atan2: mpfr_atan2(exact, x, y, MPFR_RNDN); break;
    }
    double best = INFINITY;
    for (float neighbour : {std::nextafter(rounded, INFINITY), std::nextafter(rounded, -INFINITY)}) {
        mpfr_set_flt(spacing, neighbour, MPFR_RNDN);
        mpfr_set_flt(mid, rounded, MPFR_RNDN);
        mpfr_add(mid, mid, spacing, MPFR_RNDN);
        mpfr_div_2ui(mid, mid, 1, MPFR_RNDN);
        mpfr_set_flt(x, rounded, MPFR_RNDN);
        mpfr_sub(spacing, spacing, x, MPFR_RNDN);
        mpfr_sub(mid, exact, mid, MPFR_RNDN);
        mpfr_div(mid, mid, spacing, MPFR_RNDN);
        mpfr_abs(mid, mid, MPFR_RNDN);
        long exponent = 0;
        const double mantissa = mpfr_get_d_2exp(&exponent, mid, MPFR_RNDN);
        best = std::min(best, std::log2(mantissa) + static_cast<double>(exponent));
    }
    mpfr_clears(x, y, exact, mid, spacing, static_cast<mpfr_ptr>(nullptr));
    return best;
}

// log2 of the relative error of the long-double reference, measured with MPFR.
double ReferenceErrorLog2(Function f, float a, float b)
{
    mpfr_t x, y, exact, ref;
    mpfr_inits2(MPFR_BITS, x, y, exact, ref, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_flt(x, a, MPFR_RNDN);
    mpfr_set_flt(y, b, MPFR_RNDN);
    switch (f) {
    case Function::Sin: mpfr_sin(exact, x, MPFR_RNDN); break;
    case Function::Cos: mpfr_cos(exact, x, MPFR_RNDN); break;
    case Function::Atan2: mpfr_atan2(exact, x, y, MPFR_RNDN); break;
    }
    mpfr_set_ld(ref, Reference(f, a, b), MPFR_RNDN);
    double result = -INFINITY;
    if (!mpfr_zero_p(exact)) {
        mpfr_sub(ref, ref, exact, MPFR_RNDN);
        mpfr_div(ref, ref, exact, MPFR_RNDN);
        mpfr_abs(ref, ref, MPFR_RNDN);
        if (!mpfr_zero_p(ref)) {
            long exponent = 0;
            const double mantissa = mpfr_get_d_2exp(&exponent, ref, MPFR_RNDN);
            result = std::log2(mantissa) + static_cast<double>(exponent);
        }
    }
    mpfr_clears(x, y, exact, ref, static_cast<mpfr_ptr>(nullptr));
    return result;
}

// How near a reference value lies to a rounding boundary, in float spacings.
long double BoundaryDistance(long double ref, float nearest)
{
    if (!std::isfinite(nearest))
        return INFINITY;
    long double best = INFINITY;
    for (float neighbour : {std::nextafter(nearest, INFINITY), std::nextafter(nearest, -INFINITY)}) {
        const long double spacing = std::fabs(static_cast<long double>(neighbour) - nearest);
        const long double mid = (static_cast<long double>(neighbour) + nearest) / 2;
        best = std::min(best, std::fabs(ref - mid) / spacing);
    }
    return best;
}

struct HardCase {
    long double distance;
    float a, b, expected;
};

struct Tally {
    std::uint64_t inputs = 0, settled = 0, mismatches = 0;
    std::vector<HardCase> hard;
    std::vector<HardCase> wrong;

    void Merge(const Tally& t)
    {
        inputs += t.inputs;
        settled += t.settled;
        mismatches += t.mismatches;
        for (const HardCase& h : t.hard)
            if (std::none_of(hard.begin(), hard.end(), [&](const HardCase& k) { return Bits(k.a) == Bits(h.a) && Bits(k.b) == Bits(h.b); }))
                hard.push_back(h);
        std::sort(hard.begin(), hard.end(), [](const HardCase& x, const HardCase& y) { return x.distance < y.distance; });
        if (hard.size() > HARD_CASES_KEPT)
            hard.resize(HARD_CASES_KEPT);
        for (const HardCase& w : t.wrong)
            if (wrong.size() < 10)
                wrong.push_back(w);
    }
};

void Check(Function f, float a, float b, Tally& t)
{
    t.inputs += 1;
    const long double ref = Reference(f, a, b);
    float expected = static_cast<float>(ref);
    const long double distance = BoundaryDistance(ref, expected);
    if (distance < SETTLE_DISTANCE) {
        expected = MpfrRounded(f, a, b);
        t.settled += 1;
    }
    const auto same = [&](const HardCase& h) { return Bits(h.a) == Bits(a) && Bits(h.b) == Bits(b); };
    if ((t.hard.size() < HARD_CASES_KEPT || distance < t.hard.back().distance) &&
        std::none_of(t.hard.begin(), t.hard.end(), same)) {
        t.hard.push_back({distance, a, b, expected});
        std::sort(t.hard.begin(), t.hard.end(), [](const HardCase& x, const HardCase& y) { return x.distance < y.distance; });
        if (t.hard.size() > HARD_CASES_KEPT)
            t.hard.pop_back();
    }
    const float got = Ours(f, a, b);
    if (Bits(got) != Bits(expected) && !(std::isnan(got) && std::isnan(expected))) {
        t.mismatches += 1;
        if (t.wrong.size() < 10)
            t.wrong.push_back({distance, a, b, expected});
    }
}

// Runs body(index, tallies) for every index below count on all threads.
void Parallel(int threads, std::uint64_t count, int tallies, std::vector<Tally>& total,
              const std::function<void(std::uint64_t, std::vector<Tally>&)>& body)
{
    std::atomic<std::uint64_t> next{0};
    std::mutex lock;
    std::vector<std::thread> pool;
    total.assign(tallies, Tally{});
    for (int i = 0; i < threads; ++i)
        pool.emplace_back([&] {
            std::vector<Tally> mine(tallies);
            for (;;) {
                const std::uint64_t start = next.fetch_add(CHUNK);
                if (start >= count)
                    break;
                const std::uint64_t end = std::min(count, start + CHUNK);
                for (std::uint64_t k = start; k < end; ++k)
                    body(k, mine);
            }
            const std::lock_guard<std::mutex> hold(lock);
            for (int j = 0; j < tallies; ++j)
                total[j].Merge(mine[j]);
            mpfr_free_cache();
        });
    for (std::thread& th : pool)
        th.join();
}

bool Report(const char* what, Function f, const Tally& t, double seconds)
{
    std::printf("%-34s %12llu inputs  %6llu settled by MPFR  %llu wrong  (%.0f s)\n", what,
                static_cast<unsigned long long>(t.inputs), static_cast<unsigned long long>(t.settled),
                static_cast<unsigned long long>(t.mismatches), seconds);
    for (const HardCase& w : t.wrong)
        std::printf("    WRONG %s(%a, %a): got %a, correctly rounded %a\n", FUNCTION_NAMES[static_cast<int>(f)], w.a,
                    w.b, Ours(f, w.a, w.b), w.expected);
    std::printf("    hardest cases (input bits, correctly rounded bits, exact value's distance from a boundary):\n");
    for (const HardCase& h : t.hard) {
        const double d = MpfrBoundaryDistanceLog2(f, h.a, h.b, h.expected);
        std::printf("    {0x%08Xu, 0x%08Xu, 0x%08Xu}, // %s%.1f of a float spacing\n", Bits(h.a), Bits(h.b),
                    Bits(h.expected), std::isinf(d) ? "below 2^" : "2^", std::isinf(d) ? -MPFR_BITS + 24.0 : d);
    }
    return t.mismatches == 0;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The digits of 2/pi after the binary point, 64 to a word, from MPFR.
std::vector<std::uint64_t> TwoOverPiWords(int words)
{
    mpfr_t v;
    mpfr_init2(v, 64 * words + 64);
    mpfr_const_pi(v, MPFR_RNDN);
    mpfr_ui_div(v, 2, v, MPFR_RNDN);
    std::vector<std::uint64_t> out;
    for (int i = 0; i < 2 * words; ++i) {
        mpfr_mul_2ui(v, v, 32, MPFR_RNDN);
        const std::uint64_t half = mpfr_get_ui(v, MPFR_RNDZ);
        mpfr_sub_ui(v, v, half, MPFR_RNDN);
        if (i % 2 == 0)
            out.push_back(half << 32);
        else
            out.back() |= half;
    }
    mpfr_clear(v);
    return out;
}

// 64 digits of 2/pi from digit `start` (0 is the first after the point;
// negative starts read zeros before it).
std::uint64_t DigitsAt(const std::vector<std::uint64_t>& digits, int start)
{
    if (start <= -64)
        return 0;
    if (start < 0)
        return digits[0] >> -start;
    const int word = start / 64, bit = start % 64;
    return bit == 0 ? digits[word] : (digits[word] << bit) | (digits[word + 1] >> (64 - bit));
}

// Leading zero bits of the distance from a × 2/pi to the nearest integer, as
// a fraction of one, for a = m × 2^shift: digits worth an integer once scaled
// are skipped, the next 256 multiplied by m, and the low 256 bits of the
// product are the fraction. Independent of the program's own reduction.
int ReductionZeros(const std::vector<std::uint64_t>& digits, std::uint64_t m, int shift)
{
    constexpr int WORDS = 4;
    std::uint64_t p[WORDS];
    unsigned __int128 carry = 0;
    for (int k = WORDS - 1; k >= 0; --k) {
        const unsigned __int128 v = static_cast<unsigned __int128>(DigitsAt(digits, shift + 64 * k)) * m + carry;
        p[k] = static_cast<std::uint64_t>(v);
        carry = v >> 64;
    }
    if (p[0] >> 63) // past a half: the distance is to the next integer
        for (std::uint64_t& w : p)
            w = ~w;
    int zeros = 0;
    for (std::uint64_t w : p) {
        zeros += std::countl_zero(w);
        if (w != 0)
            break;
    }
    return zeros;
}

// A fixed-seed stream of random bits per index, so the sample does not depend on the thread count.
std::uint64_t SampleBits(std::uint64_t index)
{
    std::uint64_t z = index * 0x9E3779B97F4A7C15ull + 0x1234567ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float FinDirectionAngle(std::uint64_t k, std::uint32_t positiveCount)
{
    const float a = FloatFromBits(static_cast<std::uint32_t>(k % positiveCount));
    return k < positiveCount ? a : -a;
}

} // namespace

int main(int argc, char** argv)
{
    const int threads = argc > 1 ? std::atoi(argv[1]) : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (argc > 2 || threads < 1) {
        std::fprintf(stderr, "usage: check_float_math [threads]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("check_float_math on %d threads\n", threads);
    bool ok = true;
    std::vector<Tally> t;

    // The reference's accuracy, on a sample of every kind of input.
    {
        constexpr std::uint64_t SAMPLE = 1u << 20;
        double worst[3] = {-INFINITY, -INFINITY, -INFINITY};
        std::mutex lock;
        const auto start = std::chrono::steady_clock::now();
        Parallel(threads, SAMPLE, 0, t, [&](std::uint64_t k, std::vector<Tally>&) {
            const std::uint64_t r = SampleBits(k);
            const float a = FloatFromBits(static_cast<std::uint32_t>(r)), b = FloatFromBits(static_cast<std::uint32_t>(r >> 32));
            if (!std::isfinite(a) || !std::isfinite(b) || a == 0.0f)
                return;
            const double e[3] = {ReferenceErrorLog2(Function::Sin, a, b), ReferenceErrorLog2(Function::Cos, a, b),
                                 ReferenceErrorLog2(Function::Atan2, a, b)};
            const std::lock_guard<std::mutex> hold(lock);
            for (int i = 0; i < 3; ++i)
                worst[i] = std::max(worst[i], e[i]);
        });
        std::printf("long-double reference, worst relative error on %llu random inputs: sin 2^%.1f, cos 2^%.1f, atan2 2^%.1f  (%.0f s)\n",
                    static_cast<unsigned long long>(SAMPLE), worst[0], worst[1], worst[2], SecondsSince(start));
        for (double w : worst)
            if (w > -60.0) {
                std::printf("    the reference is less accurate than the screening assumes\n");
                ok = false;
            }
    }

    // Sine and cosine of every finite float, and the reduction's worst cancellation.
    {
        const std::vector<std::uint64_t> digits = TwoOverPiWords(8);
        // Over all floats, and below 2^20 where the fast evaluation reduces by Cody and Waite's method.
        std::atomic<int> mostZeros[2] = {0, 0};
        std::uint32_t mostZerosInput[2] = {0, 0};
        std::mutex lock;
        const auto start = std::chrono::steady_clock::now();
        Parallel(threads, 1ull << 32, 2, t, [&](std::uint64_t k, std::vector<Tally>& mine) {
            const std::uint32_t b = static_cast<std::uint32_t>(k);
            const float x = FloatFromBits(b);
            if (!std::isfinite(x))
                return;
            Check(Function::Sin, x, 0.0f, mine[0]);
            Check(Function::Cos, x, 0.0f, mine[1]);
            if (x >= 0.78f) {
                const int zeros = ReductionZeros(digits, (b & 0x7FFFFFu) | 0x800000u, static_cast<int>(b >> 23) - 150);
                for (int range = 0; range < (x < 0x1p20f ? 2 : 1); ++range)
                    if (zeros > mostZeros[range].load()) {
                        const std::lock_guard<std::mutex> hold(lock);
                        if (zeros > mostZeros[range].load()) {
                            mostZeros[range] = zeros;
                            mostZerosInput[range] = b;
                        }
                    }
            }
        });
        const double seconds = SecondsSince(start);
        ok = Report("sin, every finite float", Function::Sin, t[0], seconds) && ok;
        ok = Report("cos, every finite float", Function::Cos, t[1], seconds) && ok;
        for (int range = 0; range < 2; ++range) {
            const float nearest = FloatFromBits(mostZerosInput[range]);
            std::printf("nearest approach to a multiple of pi/2%s: %a (0x%08Xu; sin 0x%08Xu, cos 0x%08Xu), "
                        "%d zero bits after the point in x / (pi/2) - k\n",
                        range == 0 ? "" : " below 2^20", nearest, mostZerosInput[range],
                        Bits(MpfrRounded(Function::Sin, nearest, 0.0f)), Bits(MpfrRounded(Function::Cos, nearest, 0.0f)),
                        mostZeros[range].load());
        }
    }

    // atan2 of every fin direction: the offset of every angle in -8 … 8, normalised.
    {
        const std::uint32_t positive = Bits(8.0f) + 1;
        const auto start = std::chrono::steady_clock::now();
        Parallel(threads, 2ull * positive, 1, t, [&](std::uint64_t k, std::vector<Tally>& mine) {
            const float a = FinDirectionAngle(k, positive);
            const D3DXVECTOR3 offset = {FloatCos(a) * MEMBER_OFFSET_RADIUS, FloatSin(a) * MEMBER_OFFSET_RADIUS, 0.0f};
            D3DXVECTOR3 direction;
            D3DXVec3Normalize(&direction, &offset);
            Check(Function::Atan2, direction.y, direction.x, mine[0]);
        });
        ok = Report("atan2, fin directions of -8 ... 8", Function::Atan2, t[0], SecondsSince(start)) && ok;
    }

    // atan2(y, 1) and atan2(1, x): every ratio a float can be, on both sides of 1.
    {
        const std::uint32_t positive = Bits(INFINITY);
        const auto start = std::chrono::steady_clock::now();
        Parallel(threads, positive, 2, t, [&](std::uint64_t k, std::vector<Tally>& mine) {
            const float v = FloatFromBits(static_cast<std::uint32_t>(k));
            Check(Function::Atan2, v, 1.0f, mine[0]);
            Check(Function::Atan2, 1.0f, v, mine[1]);
        });
        const double seconds = SecondsSince(start);
        ok = Report("atan2(y, 1), every positive float", Function::Atan2, t[0], seconds) && ok;
        ok = Report("atan2(1, x), every positive float", Function::Atan2, t[1], seconds) && ok;
    }

    // A seeded sample of random pairs of finite floats, any signs and magnitudes.
    {
        constexpr std::uint64_t PAIRS = 1ull << 31;
        const auto start = std::chrono::steady_clock::now();
        Parallel(threads, PAIRS, 1, t, [&](std::uint64_t k, std::vector<Tally>& mine) {
            const std::uint64_t r = SampleBits(k);
            const float y = FloatFromBits(static_cast<std::uint32_t>(r)), x = FloatFromBits(static_cast<std::uint32_t>(r >> 32));
            if (std::isfinite(x) && std::isfinite(y))
                Check(Function::Atan2, y, x, mine[0]);
        });
        ok = Report("atan2, random pairs", Function::Atan2, t[0], SecondsSince(start)) && ok;
    }

    std::printf(ok ? "all correctly rounded\n" : "FAILED\n");
    return ok ? 0 : 1;
}
