// Helpers for tests that draw on a stand-alone device: vertices in back-buffer
// pixels, quads, textures from texel lists and the back buffer read back.
#pragma once

#include "platform/d3d8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Puts the projection so that vertex x and y are back-buffer pixels (y down).
inline void UsePixelCoordinates(IDirect3DDevice8& dev)
{
    D3DMATRIX m{};
    m._11 = 2.0f / static_cast<float>(dev.BackBufferWidth());
    m._22 = -2.0f / static_cast<float>(dev.BackBufferHeight());
    m._33 = 1.0f;
    m._41 = -1.0f;
    m._42 = 1.0f;
    m._44 = 1.0f;
    dev.SetTransform(D3DTS_PROJECTION, &m);
}

// A strip quad from (x0, y0) to (x1, y1) in pixels, texture 0…1 across it.
inline std::vector<TexturedVertex> Quad(float x0, float y0, float x1, float y1, DWORD colour = 0xFFFFFFFF,
                                        float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f)
{
    return {{x0, y0, 0, colour, u0, v0}, {x1, y0, 0, colour, u1, v0}, {x0, y1, 0, colour, u0, v1},
            {x1, y1, 0, colour, u1, v1}};
}

// Draws a list or a strip in the open scene, from a vertex buffer of its
// own (released at once: the device takes the vertices at the draw).
inline HRESULT DrawInScene(IDirect3DDevice8& dev, const std::vector<TexturedVertex>& vertices,
                           D3DPRIMITIVETYPE type = D3DPT_TRIANGLESTRIP)
{
    IDirect3DVertexBuffer8* vb = nullptr;
    EXPECT_EQ(dev.CreateVertexBuffer(static_cast<UINT>(vertices.size() * sizeof(TexturedVertex)), D3DUSAGE_WRITEONLY,
                                     TEXTURED_VERTEX_FORMAT, D3DPOOL_DEFAULT, &vb),
              S_OK);
    BYTE* bytes = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &bytes, D3DLOCK_DISCARD), S_OK);
    std::memcpy(bytes, vertices.data(), vertices.size() * sizeof(TexturedVertex));
    vb->Unlock();
    dev.SetStreamSource(0, vb, sizeof(TexturedVertex));
    dev.SetVertexShader(TEXTURED_VERTEX_FORMAT);
    const UINT count = static_cast<UINT>(type == D3DPT_TRIANGLELIST ? vertices.size() / 3 : vertices.size() - 2);
    const HRESULT hr = dev.DrawPrimitive(type, 0, count);
    dev.SetStreamSource(0, nullptr, 0);
    vb->Release();
    return hr;
}

inline IDirect3DTexture8* MakeTexture(IDirect3DDevice8& dev, UINT w, UINT h, const std::vector<DWORD>& texels,
                                      D3DFORMAT format = D3DFMT_A8R8G8B8)
{
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(dev.CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &texture), S_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    for (UINT y = 0; y < h; ++y)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, texels.data() + y * w, w * 4);
    texture->UnlockRect(0);
    return texture;
}

inline DWORD At(const IDirect3DDevice8& dev, int x, int y)
{
    return dev.BackBufferPixels()[y * dev.BackBufferWidth() + x];
}

inline int CountNonZero(const IDirect3DDevice8& dev)
{
    int n = 0;
    for (UINT i = 0; i < dev.BackBufferWidth() * dev.BackBufferHeight(); ++i)
        n += dev.BackBufferPixels()[i] != 0;
    return n;
}

// Colour and alpha straight from one source (D3DTA_DIFFUSE or
// D3DTA_TEXTURE), no blending, no culling.
inline void SelectState(IDirect3DDevice8& dev, DWORD source)
{
    UsePixelCoordinates(dev);
    dev.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev.SetTextureStageState(0, D3DTSS_COLORARG1, source);
    dev.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev.SetTextureStageState(0, D3DTSS_ALPHAARG1, source);
}

// Diffuse-only drawing: coverage shows as colour.
inline void FlatState(IDirect3DDevice8& dev) { SelectState(dev, D3DTA_DIFFUSE); }
