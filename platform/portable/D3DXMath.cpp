#include "platform/d3dx8.h"

#include "engine/services/FloatMath.h"

D3DMATRIX IdentityMatrix()
{
    D3DMATRIX m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = (r == c) ? 1.0f : 0.0f;
    return m;
}

D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = a.m[i][0] * b.m[0][j];
            s = s + a.m[i][1] * b.m[1][j];
            s = s + a.m[i][2] * b.m[2][j];
            s = s + a.m[i][3] * b.m[3][j];
            r.m[i][j] = s;
        }
    return r;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    static_cast<D3DMATRIX&>(*out) = IdentityMatrix();
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    static_cast<D3DMATRIX&>(*out) = MultiplyMatrices(*a, *b);
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz)
{
    D3DXMatrixIdentity(out);
    out->_11 = sx;
    out->_22 = sy;
    out->_33 = sz;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    D3DXMatrixIdentity(out);
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q)
{
    const float xx = q->x * q->x, yy = q->y * q->y, zz = q->z * q->z;
    const float xy = q->x * q->y, xz = q->x * q->z, yz = q->y * q->z;
    const float wx = q->w * q->x, wy = q->w * q->y, wz = q->w * q->z;
    D3DXMatrixIdentity(out);
    out->_11 = 1.0f - 2.0f * (yy + zz);
    out->_12 = 2.0f * (xy + wz);
    out->_13 = 2.0f * (xz - wy);
    out->_21 = 2.0f * (xy - wz);
    out->_22 = 1.0f - 2.0f * (xx + zz);
    out->_23 = 2.0f * (yz + wx);
    out->_31 = 2.0f * (xz + wy);
    out->_32 = 2.0f * (yz - wx);
    out->_33 = 1.0f - 2.0f * (xx + yy);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll)
{
    const float sy = FloatSin(yaw), cy = FloatCos(yaw);
    const float sp = FloatSin(pitch), cp = FloatCos(pitch);
    const float sr = FloatSin(roll), cr = FloatCos(roll);
    // Row vectors: v × Rz(roll) × Rx(pitch) × Ry(yaw).
    D3DXMatrixIdentity(out);
    out->_11 = cr * cy + sr * sp * sy;
    out->_12 = sr * cp;
    out->_13 = sr * sp * cy - cr * sy;
    out->_21 = cr * sp * sy - sr * cy;
    out->_22 = cr * cp;
    out->_23 = sr * sy + cr * sp * cy;
    out->_31 = cp * sy;
    out->_32 = -sp;
    out->_33 = cp * cy;
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf)
{
    D3DXMatrixIdentity(out);
    out->_11 = 2.0f / w;
    out->_22 = 2.0f / h;
    out->_33 = 1.0f / (zf - zn);
    out->_43 = zn / (zn - zf);
    return out;
}
