// The subset of the graphics utility library the program uses: matrix and
// vector helpers in the row-vector convention (translation in row 3), and
// texture creation (Targa decoding). Every operation is plain 32-bit float
// arithmetic in a fixed order, so every build gives the same results.
#pragma once

#include "platform/d3d8.h"

#include <cmath>

struct D3DXMATRIX : D3DMATRIX {};
struct D3DXVECTOR3 : D3DVECTOR {};
struct D3DXQUATERNION {
    float x, y, z, w;
};

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr DWORD D3DX_FILTER_NONE = 1;

// Largest image side the Targa loader accepts: what the device can hold, so
// that a lying header cannot make it allocate gigabytes either.
constexpr UINT D3DX_MAX_IMAGE_SIDE = D3D_MAX_TEXTURE_SIDE;

// The identity and the product a × b as values, for code that holds plain
// D3DMATRIX; the two functions below are these in the library's form.
D3DMATRIX IdentityMatrix();
D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b);

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// out = a × b; out may alias a or b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
// Roll about z first, then pitch about x, then yaw about y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll);
// Left-handed orthographic projection: m00 = 2 / w, m11 = 2 / h, m22 = 1 / (zf − zn), m32 = zn / (zn − zf).
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf);

// Both run in every creature's physics step, so they are inline.
inline D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    const float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    if (length == 0.0f) {
        out->x = out->y = out->z = 0.0f;
        return out;
    }
    out->x = v->x / length;
    out->y = v->y / length;
    out->z = v->z / length;
    return out;
}

// Transforms a direction by the upper 3 × 3 of m (no translation).
inline D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    const float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31;
    const float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32;
    const float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33;
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

struct D3DXIMAGE_INFO;
#ifndef _WIN32 // a GDI type on Windows
struct PALETTEENTRY;
#endif

// Creates a texture from a Targa file. width/height D3DX_DEFAULT take the
// image's own size; format D3DFMT_UNKNOWN takes the file's own format (24-bit
// images become X8R8G8B8, so every texel is 4 bytes).
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, const char* fileName, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* srcInfo,
                                     PALETTEENTRY* palette, IDirect3DTexture8** texture);
// Creates an empty texture; mipLevels 0 asks for the whole chain. R8G8B8 is
// given as X8R8G8B8.
HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture);
