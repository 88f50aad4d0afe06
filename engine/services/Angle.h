// Angles in radians, as single-precision floats.
#pragma once

constexpr float PI = 3.1415927f;     // π rounded to float
constexpr float TWO_PI = 6.2831855f; // 2π rounded to float

// A difference of two angles in 0 … 2π, brought into −π … π by one turn.
inline float WrapAngle(float d)
{
    if (d > PI)
        return d - TWO_PI;
    if (d < -PI)
        return d + TWO_PI;
    return d;
}
