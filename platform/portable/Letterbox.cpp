#include "platform/Letterbox.h"

#include <algorithm>
#include <cstdint>

namespace {

// a / b rounded towards minus infinity (b > 0).
std::int64_t FloorDivide(std::int64_t a, std::int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

LetterboxRect Letterbox(int frameWidth, int frameHeight, int areaWidth, int areaHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return LetterboxRect{0, 0, std::max(areaWidth, 1), std::max(areaHeight, 1)};
    int width = areaWidth, height = areaHeight;
    // Width-bound when areaWidth / frameWidth <= areaHeight / frameHeight.
    if (std::int64_t{areaWidth} * frameHeight <= std::int64_t{areaHeight} * frameWidth)
        height = static_cast<int>(std::int64_t{areaWidth} * frameHeight / frameWidth);
    else
        width = static_cast<int>(std::int64_t{areaHeight} * frameWidth / frameHeight);
    width = std::max(width, 1);
    height = std::max(height, 1);
    return LetterboxRect{(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

void AreaToFrame(const LetterboxRect& rect, int frameWidth, int frameHeight, int& x, int& y)
{
    x = static_cast<int>(FloorDivide((std::int64_t{x} - rect.x) * frameWidth, rect.width));
    y = static_cast<int>(FloorDivide((std::int64_t{y} - rect.y) * frameHeight, rect.height));
}

void FitToArea(int frameWidth, int frameHeight, int availableWidth, int availableHeight, int& width, int& height)
{
    width = frameWidth;
    height = frameHeight;
    if (frameWidth <= availableWidth && frameHeight <= availableHeight)
        return;
    const LetterboxRect fitted = Letterbox(frameWidth, frameHeight, availableWidth, availableHeight);
    width = fitted.width;
    height = fitted.height;
}
