// Small matrix operations of the creature, world and camera code, on the
// row-vector 4 × 4 matrices (translation in row 3).
#pragma once

#include "platform/d3dx8.h"

// Rows 0, 1, 2 times a, b, c, and the translation's x, y, z times a, b, c.
void ScaleMatrixRowsAndTranslation(D3DMATRIX* matrix, float a, float b, float c);
// Rows 0, 1, 2 times a, b, c; the translation stays.
void ScaleMatrixAxes(D3DMATRIX* matrix, float a, float b, float c);
// The 2 × 2 upper block becomes s times the identity; the rest stays.
void SetUniformScale2D(D3DMATRIX* matrix, float s);
// out = R(rotation) × S(scale) × T(translation).
void ComposeTransform(D3DXMATRIX* out, const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation,
                      const D3DXVECTOR3* scale);
// The yaw-pitch-roll rotation with the matrix's previous translation kept.
void SetRotationKeepTranslation(D3DXMATRIX* matrix, float yaw, float pitch, float roll);
