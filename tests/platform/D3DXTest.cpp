// The utility library's matrix and vector operations, in the row-vector
// convention: a point p becomes p × M, translation in the fourth row.
#include "platform/d3dx8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr float HALF_PI = 1.5707963f;
constexpr float TOLERANCE = 1e-6f;

struct Point {
    float x, y, z;
};

// p × M with w = 1, divided by the resulting w.
Point Apply(const D3DXMATRIX& m, Point p)
{
    const float x = p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41;
    const float y = p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42;
    const float z = p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43;
    const float w = p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44;
    return {x / w, y / w, z / w};
}

void ExpectPoint(Point actual, Point expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, TOLERANCE) << what;
    EXPECT_NEAR(actual.y, expected.y, TOLERANCE) << what;
    EXPECT_NEAR(actual.z, expected.z, TOLERANCE) << what;
}

D3DXMATRIX Numbered()
{
    D3DXMATRIX m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = static_cast<float>(r * 4 + c + 1);
    return m;
}

} // namespace

TEST(D3DXMath, IdentityAndMultiply)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(identity.m[r][c], r == c ? 1.0f : 0.0f);

    const D3DXMATRIX a = Numbered();
    D3DXMATRIX out;
    D3DXMatrixMultiply(&out, &a, &identity);
    EXPECT_EQ(std::memcmp(&out, &a, sizeof out), 0);

    // Row 0 of a × a: (1 2 3 4) · columns of a.
    D3DXMatrixMultiply(&out, &a, &a);
    EXPECT_EQ(out._11, 90.0f);
    EXPECT_EQ(out._12, 100.0f);
    EXPECT_EQ(out._14, 120.0f);
    EXPECT_EQ(out._41, 426.0f);
    EXPECT_EQ(out._44, 600.0f);

    // Aliasing the output with an input gives the same product.
    D3DXMATRIX aliased = a;
    D3DXMatrixMultiply(&aliased, &aliased, &aliased);
    EXPECT_EQ(std::memcmp(&aliased, &out, sizeof out), 0);

    // Order: scale then translate moves the scaled point; the reverse scales the move.
    D3DXMATRIX s, t, st, ts;
    D3DXMatrixScaling(&s, 2, 3, 4);
    D3DXMatrixTranslation(&t, 10, 20, 30);
    D3DXMatrixMultiply(&st, &s, &t);
    D3DXMatrixMultiply(&ts, &t, &s);
    ExpectPoint(Apply(st, {1, 1, 1}), {12, 23, 34}, "scale then translate");
    ExpectPoint(Apply(ts, {1, 1, 1}), {22, 63, 124}, "translate then scale");
}

TEST(D3DXMath, OrthographicProjectionMapsTheBoxToClipSpace)
{
    D3DXMATRIX m;
    D3DXMatrixOrthoLH(&m, 800, 600, 0, 1);
    EXPECT_EQ(m._11, 2.0f / 800.0f);
    EXPECT_EQ(m._22, 2.0f / 600.0f);
    EXPECT_EQ(m._33, 1.0f);
    EXPECT_EQ(m._43, 0.0f);
    EXPECT_EQ(m._44, 1.0f);
    EXPECT_EQ(m._12, 0.0f);
    ExpectPoint(Apply(m, {400, -300, 0}), {1, -1, 0}, "corner");

    D3DXMatrixOrthoLH(&m, 2, 2, 1, 5);
    ExpectPoint(Apply(m, {0, 0, 1}), {0, 0, 0}, "near plane");
    ExpectPoint(Apply(m, {0, 0, 5}), {0, 0, 1}, "far plane");
    ExpectPoint(Apply(m, {0, 0, 3}), {0, 0, 0.5f}, "halfway");
}

// Rotations turn x towards y for a positive angle about z (row vectors, left-handed).
TEST(D3DXMath, RotationsFromQuaternionAndYawPitchRoll)
{
    D3DXMATRIX m;
    const float s = std::sin(HALF_PI / 2), c = std::cos(HALF_PI / 2);
    const D3DXQUATERNION aboutZ = {0, 0, s, c};
    D3DXMatrixRotationQuaternion(&m, &aboutZ);
    ExpectPoint(Apply(m, {1, 0, 0}), {0, 1, 0}, "quaternion z");
    ExpectPoint(Apply(m, {0, 1, 0}), {-1, 0, 0}, "quaternion z");
    EXPECT_EQ(m._41, 0.0f);
    EXPECT_EQ(m._44, 1.0f);

    const D3DXQUATERNION none = {0, 0, 0, 1};
    D3DXMatrixRotationQuaternion(&m, &none);
    ExpectPoint(Apply(m, {1, 2, 3}), {1, 2, 3}, "identity quaternion");

    D3DXMatrixRotationYawPitchRoll(&m, 0, 0, HALF_PI);
    ExpectPoint(Apply(m, {1, 0, 0}), {0, 1, 0}, "roll about z");
    D3DXMatrixRotationYawPitchRoll(&m, 0, HALF_PI, 0);
    ExpectPoint(Apply(m, {0, 1, 0}), {0, 0, 1}, "pitch about x");
    D3DXMatrixRotationYawPitchRoll(&m, HALF_PI, 0, 0);
    ExpectPoint(Apply(m, {0, 0, 1}), {1, 0, 0}, "yaw about y");

    // Roll first, then pitch, then yaw: x → y (roll) → z (pitch) → x (yaw).
    D3DXMatrixRotationYawPitchRoll(&m, HALF_PI, HALF_PI, HALF_PI);
    ExpectPoint(Apply(m, {1, 0, 0}), {1, 0, 0}, "roll, pitch, yaw");
    D3DXMATRIX roll, pitch, yaw, composed;
    D3DXMatrixRotationYawPitchRoll(&roll, 0, 0, 0.3f);
    D3DXMatrixRotationYawPitchRoll(&pitch, 0, 0.5f, 0);
    D3DXMatrixRotationYawPitchRoll(&yaw, 0.7f, 0, 0);
    D3DXMatrixMultiply(&composed, &roll, &pitch);
    D3DXMatrixMultiply(&composed, &composed, &yaw);
    D3DXMatrixRotationYawPitchRoll(&m, 0.7f, 0.5f, 0.3f);
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(m.m[r][col], composed.m[r][col], TOLERANCE) << r << ", " << col;
}

TEST(D3DXMath, VectorNormaliseAndTransformNormal)
{
    D3DXVECTOR3 v, out;
    v.x = 3;
    v.y = 0;
    v.z = 4;
    D3DXVec3Normalize(&out, &v);
    EXPECT_EQ(out.x, 0.6f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.8f);
    v.x = v.y = v.z = 0;
    D3DXVec3Normalize(&out, &v);
    EXPECT_EQ(out.x, 0.0f) << "a zero vector stays zero";
    EXPECT_EQ(out.z, 0.0f);

    // Directions ignore the translation row.
    D3DXMATRIX m, t;
    D3DXMatrixScaling(&m, 2, 3, 4);
    D3DXMatrixTranslation(&t, 100, 100, 100);
    D3DXMatrixMultiply(&m, &m, &t);
    v.x = 1;
    v.y = 1;
    v.z = 1;
    D3DXVec3TransformNormal(&v, &v, &m); // in place
    EXPECT_EQ(v.x, 2.0f);
    EXPECT_EQ(v.y, 3.0f);
    EXPECT_EQ(v.z, 4.0f);
}
