// Every set of span kernels draws the same pixels: the portable and the AVX2
// build of the stages, each with and without the fused pass for short spans.
#include "platform/raster/RasterStages.h"
#include "platform/d3d8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Vertex {
    float x, y, z;
    DWORD diffuse;
    float u, v;
};

constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct Choice {
    raster::InstructionSet set;
    bool fused;
};
constexpr Choice CHOICES[] = {{raster::InstructionSet::PORTABLE, false},
                               {raster::InstructionSet::PORTABLE, true},
                               {raster::InstructionSet::AVX2, false},
                               {raster::InstructionSet::AVX2, true}};

// Puts the kernels back to the processor's best whatever a test does.
struct KernelsRestored {
    ~KernelsRestored() { raster::UseKernels(raster::BestInstructionSet(), true); }
};

// Quads of every span length from 1 to 40 pixels, axis-aligned (magnified
// and minified) and turned, with each blend mode, white and tinted, point
// and bilinear, on a wrapping power-of-two texture and a clamped odd one,
// drawn over a patterned background; the whole target afterwards.
std::vector<DWORD> DrawBattery(Choice choice)
{
    raster::UseKernels(choice.set, choice.fused);
    constexpr UINT SIDE = 96;
    IDirect3DDevice8 dev(SIDE, SIDE);
    D3DMATRIX m{};
    m._11 = 2.0f / SIDE;
    m._22 = -2.0f / SIDE;
    m._33 = 1.0f;
    m._41 = -1.0f;
    m._42 = 1.0f;
    m._44 = 1.0f;
    dev.SetTransform(D3DTS_PROJECTION, &m);
    for (UINT y = 0; y < SIDE; ++y) {
        const D3DRECT row{0, static_cast<LONG>(y), static_cast<LONG>(SIDE), static_cast<LONG>(y + 1)};
        dev.Clear(1, &row, D3DCLEAR_TARGET, 0x80000000u | (y * 0x00020305u), 1.0f, 0);
    }
    IDirect3DTexture8* textures[2] = {};
    const UINT sides[2] = {16, 7};
    for (int t = 0; t < 2; ++t) {
        dev.CreateTexture(sides[t], sides[t], 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[t]);
        D3DLOCKED_RECT locked{};
        textures[t]->LockRect(0, &locked, nullptr, 0);
        for (UINT i = 0; i < sides[t] * sides[t]; ++i)
            static_cast<DWORD*>(locked.pBits)[i] = i * 2654435761u;
        textures[t]->UnlockRect(0);
    }
    dev.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    IDirect3DVertexBuffer8* vb = nullptr;
    dev.CreateVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_WRITEONLY, FVF, D3DPOOL_DEFAULT, &vb);
    dev.SetStreamSource(0, vb, sizeof(Vertex));
    dev.SetVertexShader(FVF);
    const struct {
        BOOL enable;
        DWORD src, dest;
    } blends[] = {{FALSE, D3DBLEND_ONE, D3DBLEND_ZERO},
                  {TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                  {TRUE, D3DBLEND_ONE, D3DBLEND_ONE}};
    int n = 0;
    dev.BeginScene();
    for (int width = 1; width <= 40; ++width)
        for (int turned = 0; turned < 2; ++turned) {
            const int k = n++;
            const auto& blend = blends[k % 3];
            dev.SetRenderState(D3DRS_ALPHABLENDENABLE, blend.enable);
            dev.SetRenderState(D3DRS_SRCBLEND, blend.src);
            dev.SetRenderState(D3DRS_DESTBLEND, blend.dest);
            const DWORD filter = (k / 3) % 4 == 3 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
            dev.SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
            dev.SetTextureStageState(0, D3DTSS_MINFILTER, filter);
            const int t = (k / 5) % 4 == 3 ? 1 : 0;
            dev.SetTexture(0, textures[t]);
            const DWORD address = t == 1 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
            dev.SetTextureStageState(0, D3DTSS_ADDRESSU, address);
            dev.SetTextureStageState(0, D3DTSS_ADDRESSV, address);
            const DWORD colour = (k / 2) % 2 == 0 ? 0xFFFFFFFFu : 0xB0C080F0u;
            const float x = static_cast<float>((k * 37) % 50) + 0.3f, y = static_cast<float>((k * 23) % 80) + 0.6f;
            const float w = static_cast<float>(width), h = 3.0f + static_cast<float>(k % 7);
            const float texels = (k % 4 < 2 ? 0.5f : 3.0f) * w / static_cast<float>(sides[t]);
            const float u0 = 0.37f * static_cast<float>(k % 5) - 0.6f;
            const float lean = turned ? 0.4f * h : 0.0f;
            const Vertex quad[4] = {{x + lean, y, 0, colour, u0, 0.1f},
                                    {x + w + lean, y + lean, 0, colour, u0 + texels, 0.1f},
                                    {x, y + h, 0, colour, u0, 0.9f},
                                    {x + w, y + h + lean, 0, colour, u0 + texels, 0.9f}};
            BYTE* bytes = nullptr;
            vb->Lock(0, 0, &bytes, D3DLOCK_DISCARD);
            std::memcpy(bytes, quad, sizeof quad);
            vb->Unlock();
            dev.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        }
    dev.EndScene();
    dev.SetTexture(0, nullptr);
    dev.SetStreamSource(0, nullptr, 0);
    vb->Release();
    for (IDirect3DTexture8* texture : textures)
        texture->Release();
    return {dev.BackBufferPixels(), dev.BackBufferPixels() + SIDE * SIDE};
}

} // namespace

TEST(RasterKernels, EveryInstructionSetAndPassDrawsTheSamePixels)
{
    KernelsRestored restored;
    const std::vector<DWORD> reference = DrawBattery(CHOICES[0]);
    for (const Choice& choice : CHOICES)
        EXPECT_EQ(DrawBattery(choice), reference)
            << "instruction set " << static_cast<int>(choice.set) << ", fused " << choice.fused;
}
