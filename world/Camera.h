// The camera that maps the tank onto the window: a tank point (x, y) shows at
// the screen position (zoom · x − pan.x, zoom · y − pan.y), in normalised
// screen units (−0.5 … +0.5 across the window, y upwards).
#pragma once

#include "platform/d3dx8.h"

constexpr float MIN_ZOOM = 0.01f;
constexpr float MAX_ZOOM = 10.0f;
// The view of a followed creature (--follow): a third of the tank across the window.
constexpr float FOLLOW_ZOOM = 3.0f;
constexpr float ZOOM_PER_WHEEL_UNIT = 0.001f; // a notch of 120 units zooms by 0.12
// Largest pan along each axis, screen units. Far beyond anything visible at
// any zoom, yet a goal placed through it ((cursor + pan) / zoom) stays finite
// even squared, so wheel turns of any size can never make the camera infinite.
constexpr float MAX_PAN = 1.0e6f;

class CCamera {
public:
    // The tank follows a cursor that moved by (dx, dy).
    void Pan(float dx, float dy);
    // Zooms by a wheel turn, within MIN_ZOOM … MAX_ZOOM, scaling the pan with it.
    void Zoom(long wheelUnits);
    // Keeps the zoom and puts the tank point (x, y) in the middle of the window.
    void CentreOn(float x, float y);
    // The tank point shown at a screen position.
    D3DXVECTOR3 ToWorld(float screenX, float screenY) const;

    D3DXVECTOR3 pan{}; // z stays 0
    float zoom = 1.0f;
};
