#include "world/Camera.h"

namespace {

// A zoom step multiplies the pan by up to about ±11, so turning the wheel far
// back and forth would grow it without end; held within ±MAX_PAN, it stays
// finite and ordinary pans are untouched.
float BoundedPan(float value)
{
    if (value > MAX_PAN)
        return MAX_PAN;
    if (value < -MAX_PAN)
        return -MAX_PAN;
    return value;
}

} // namespace

void CCamera::Pan(float dx, float dy)
{
    pan.x = pan.x - dx;
    pan.y = pan.y - dy;
}

void CCamera::Zoom(long wheelUnits)
{
    const float old = zoom;
    zoom = zoom + ZOOM_PER_WHEEL_UNIT * static_cast<float>(wheelUnits);
    if (zoom > MAX_ZOOM)
        zoom = MAX_ZOOM;
    else if (zoom < MIN_ZOOM)
        zoom = MIN_ZOOM;
    const float f = zoom + 1.0f - old;
    pan.x = BoundedPan(pan.x * f);
    pan.y = BoundedPan(pan.y * f);
    pan.z = BoundedPan(pan.z * f);
}

// The window's middle shows (0 + pan) / zoom: the point.
void CCamera::CentreOn(float x, float y)
{
    pan.x = x * zoom;
    pan.y = y * zoom;
}

D3DXVECTOR3 CCamera::ToWorld(float screenX, float screenY) const
{
    D3DXVECTOR3 point;
    point.x = (screenX + pan.x) / zoom;
    point.y = (screenY + pan.y) / zoom;
    point.z = (0.0f + pan.z) / zoom;
    return point;
}
