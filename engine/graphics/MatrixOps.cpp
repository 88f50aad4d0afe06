#include "engine/graphics/MatrixOps.h"

void ScaleMatrixRowsAndTranslation(D3DMATRIX* matrix, float a, float b, float c)
{
    const float factors[3] = {a, b, c};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            matrix->m[row][col] = matrix->m[row][col] * factors[row];
    matrix->_41 = matrix->_41 * a;
    matrix->_42 = matrix->_42 * b;
    matrix->_43 = matrix->_43 * c;
}

void ScaleMatrixAxes(D3DMATRIX* matrix, float a, float b, float c)
{
    const float factors[3] = {a, b, c};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            matrix->m[row][col] = matrix->m[row][col] * factors[row];
}

void SetUniformScale2D(D3DMATRIX* matrix, float s)
{
    matrix->_11 = s;
    matrix->_12 = 0.0f;
    matrix->_13 = 0.0f;
    matrix->_21 = 0.0f;
    matrix->_22 = s;
    matrix->_23 = 0.0f;
}

void ComposeTransform(D3DXMATRIX* out, const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation,
                      const D3DXVECTOR3* scale)
{
    D3DXMATRIX r, s, t;
    D3DXMatrixRotationQuaternion(&r, rotation);
    D3DXMatrixScaling(&s, scale->x, scale->y, scale->z);
    D3DXMatrixTranslation(&t, translation->x, translation->y, translation->z);
    D3DXMatrixMultiply(out, &r, &s);
    D3DXMatrixMultiply(out, out, &t);
}

void SetRotationKeepTranslation(D3DXMATRIX* matrix, float yaw, float pitch, float roll)
{
    const float x = matrix->_41, y = matrix->_42, z = matrix->_43;
    D3DXMatrixRotationYawPitchRoll(matrix, yaw, pitch, roll);
    matrix->_41 = x;
    matrix->_42 = y;
    matrix->_43 = z;
}
