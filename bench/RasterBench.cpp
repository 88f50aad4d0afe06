// The software device's fill rate: clearing the reference screen against a
// plain memset of the same buffer, and the sprite pipeline (bilinear,
// texture × diffuse, alpha-blended) on quads of 8², 32² and 256² pixels.
#include "platform/d3d8.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr UINT SCREEN_WIDTH = 800, SCREEN_HEIGHT = 600;

void ClearScreen(benchmark::State& state)
{
    IDirect3DDevice8 dev(SCREEN_WIDTH, SCREEN_HEIGHT);
    for (auto _ : state) {
        dev.Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        benchmark::DoNotOptimize(dev.BackBufferPixels());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * SCREEN_WIDTH *
                                                        SCREEN_HEIGHT,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(ClearScreen);

void MemsetScreen(benchmark::State& state)
{
    std::vector<std::uint32_t> buffer(SCREEN_WIDTH * SCREEN_HEIGHT);
    for (auto _ : state) {
        std::memset(buffer.data(), 0, buffer.size() * sizeof buffer[0]);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * SCREEN_WIDTH *
                                                        SCREEN_HEIGHT,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(MemsetScreen);

// Quads of side × side pixels tiled over the screen, each drawn as its own
// two-triangle strip as sprites are, with a 256 × 256 texture magnified a
// little so that every pixel really filters four texels.
void BlendedBilinearQuads(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    IDirect3DDevice8 dev(SCREEN_WIDTH, SCREEN_HEIGHT);
    D3DMATRIX pixels{};
    pixels._11 = 2.0f / SCREEN_WIDTH;
    pixels._22 = -2.0f / SCREEN_HEIGHT;
    pixels._33 = 1.0f;
    pixels._41 = -1.0f;
    pixels._42 = 1.0f;
    pixels._44 = 1.0f;
    dev.SetTransform(D3DTS_PROJECTION, &pixels);

    IDirect3DTexture8* texture = nullptr;
    dev.CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    auto* texels = static_cast<std::uint32_t*>(locked.pBits);
    for (std::uint32_t i = 0; i < 256 * 256; ++i)
        texels[i] = ((i * 2654435761u) & 0xFFFFFF) | ((i & 0xFF) << 24);
    texture->UnlockRect(0);
    dev.SetTexture(0, texture);
    texture->Release();

    dev.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    dev.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    dev.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);

    const int across = std::max(1, static_cast<int>(SCREEN_WIDTH) / side);
    const int down = std::max(1, static_cast<int>(SCREEN_HEIGHT) / side);
    const int quads = across * down;
    IDirect3DVertexBuffer8* vb = nullptr;
    dev.CreateVertexBuffer(static_cast<UINT>(quads * 4 * sizeof(TexturedVertex)), D3DUSAGE_WRITEONLY, TEXTURED_VERTEX_FORMAT,
                           D3DPOOL_DEFAULT, &vb);
    BYTE* bytes = nullptr;
    vb->Lock(0, 0, &bytes, D3DLOCK_DISCARD);
    auto* v = reinterpret_cast<TexturedVertex*>(bytes);
    const float s = static_cast<float>(side), uv = 0.9f * s / 256.0f;
    const DWORD colour = 0xC0E0A080;
    for (int q = 0; q < quads; ++q) {
        const float x = static_cast<float>((q % across) * side) + 0.3f;
        const float y = static_cast<float>((q / across) * side) + 0.3f;
        const float u = 0.013f * static_cast<float>(q % 7);
        v[4 * q + 0] = {x, y, 0, colour, u, 0};
        v[4 * q + 1] = {x + s, y, 0, colour, u + uv, 0};
        v[4 * q + 2] = {x, y + s, 0, colour, u, uv};
        v[4 * q + 3] = {x + s, y + s, 0, colour, u + uv, uv};
    }
    vb->Unlock();
    dev.SetStreamSource(0, vb, sizeof(TexturedVertex));
    dev.SetVertexShader(TEXTURED_VERTEX_FORMAT);
    vb->Release();

    for (auto _ : state) {
        dev.BeginScene();
        for (int q = 0; q < quads; ++q)
            dev.DrawPrimitive(D3DPT_TRIANGLESTRIP, static_cast<UINT>(4 * q), 2);
        dev.EndScene();
        benchmark::DoNotOptimize(dev.BackBufferPixels());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * quads * side * side,
                                                    benchmark::Counter::kIsRate);
    state.counters["quads/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * quads, benchmark::Counter::kIsRate);
}
BENCHMARK(BlendedBilinearQuads)->Arg(8)->Arg(32)->Arg(256);

} // namespace
