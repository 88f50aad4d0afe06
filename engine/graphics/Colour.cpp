#include "engine/graphics/Colour.h"

#include <cmath>

std::uint32_t ChannelByte(float c)
{
    if (c >= 1.0f)
        return 255;
    if (c > 0.0f)
        return static_cast<std::uint32_t>(std::floor(c * 255.0f + 0.5f));
    return 0;
}
