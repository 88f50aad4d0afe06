// Double-double arithmetic: a value held as the unevaluated sum hi + lo of two
// doubles, about 106 significant bits. Built from error-free transformations
// of plain double operations only (no fused multiply-add), so every machine
// with IEEE double arithmetic gives the same bits.
#pragma once

struct DoubleDouble {
    double hi;
    double lo;
};

// a + b exactly, whatever their magnitudes.
inline DoubleDouble TwoSum(double a, double b)
{
    const double s = a + b;
    const double bPart = s - a;
    const double aPart = s - bPart;
    return {s, (a - aPart) + (b - bPart)};
}

// a + b exactly, for |a| >= |b| (or a == 0).
inline DoubleDouble FastTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// a * b exactly (barring underflow), by splitting both factors into 26-bit halves.
inline DoubleDouble TwoProduct(double a, double b)
{
    constexpr double SPLITTER = 134217729.0; // 2^27 + 1
    const double ca = SPLITTER * a;
    const double aHi = ca - (ca - a);
    const double aLo = a - aHi;
    const double cb = SPLITTER * b;
    const double bHi = cb - (cb - b);
    const double bLo = b - bHi;
    const double p = a * b;
    return {p, ((aHi * bHi - p) + aHi * bLo + aLo * bHi) + aLo * bLo};
}

inline DoubleDouble Negate(DoubleDouble a)
{
    return {-a.hi, -a.lo};
}

inline DoubleDouble Add(DoubleDouble a, DoubleDouble b)
{
    const DoubleDouble s = TwoSum(a.hi, b.hi);
    return FastTwoSum(s.hi, s.lo + (a.lo + b.lo));
}

inline DoubleDouble Multiply(DoubleDouble a, DoubleDouble b)
{
    const DoubleDouble p = TwoProduct(a.hi, b.hi);
    return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline DoubleDouble Divide(DoubleDouble a, DoubleDouble b)
{
    const double q1 = a.hi / b.hi;
    const DoubleDouble r = Add(a, Negate(Multiply(b, {q1, 0.0})));
    return FastTwoSum(q1, r.hi / b.hi);
}
