// A fin at a given angle and power, with a given number of firings.
#pragma once

#include "creature/Member.h"

#include <cstdint>

inline CFin FinAt(float angle, float power = 1.0f, std::uint32_t fireCount = 0)
{
    CFin fin;
    fin.SetAngle(angle);
    fin.SetPower(power);
    fin.fireCount = fireCount;
    return fin;
}
