// The camera's zoom scales the pan with it, and the pan stays within ±MAX_PAN
// on each axis with its sign: a view far to one side never flips to the other.
#include "world/Camera.h"

#include <gtest/gtest.h>

namespace {

TEST(Camera, AZoomScalesThePanAndTheLimitKeepsItsSign)
{
    const struct {
        const char* name;
        float x, y;     // the pan before
        long wheel;     // one turn, in wheel units
        float wantX, wantY;
    } cases[] = {
        {"an ordinary pan scales", 0.1f, -0.2f, 120, 0.112f, -0.224f},
        {"zooming out shrinks it", 0.5f, -0.5f, -120, 0.44f, -0.44f},
        {"right and down beyond the limit", 4.0e5f, -4.0e5f, 3000, MAX_PAN, -MAX_PAN},
        {"left and up beyond the limit", -4.0e5f, 4.0e5f, 3000, -MAX_PAN, MAX_PAN},
        {"at the limit it stays", -MAX_PAN, MAX_PAN, 120, -MAX_PAN, MAX_PAN},
        {"from the limit inwards", -MAX_PAN, MAX_PAN, -500, -0.5f * MAX_PAN, 0.5f * MAX_PAN},
        {"no pan stays none", 0.0f, 0.0f, 3000, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCamera camera;
        camera.pan = D3DXVECTOR3{{c.x, c.y, 0.0f}};
        camera.Zoom(c.wheel);
        EXPECT_FLOAT_EQ(camera.pan.x, c.wantX);
        EXPECT_FLOAT_EQ(camera.pan.y, c.wantY);
        EXPECT_EQ(camera.pan.z, 0.0f);
    }
}

} // namespace
