// Drawing cost of the creatures' body parts: 1000 rotated, additive sprites
// of 16 × 16 pixels on an 800 × 600 back buffer, one Draw each.
#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Device.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/RenderStateCache.h"
#include "engine/graphics/Sprite.h"
#include "platform/d3dx8.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int SPRITES_PER_FRAME = 1000;
constexpr int SPRITE_SIDE = 16; // pixels

void BM_RotatedAdditiveSprites(benchmark::State& state)
{
    IDirect3DDevice8 device(800, 600);
    SetD3DDevice(&device);
    SetTextureReferenceSize(800, 600);
    {
        CBitmapResourceAddManager manager(BITMAP_MANAGER_CAPACITY);
        // A blank texture of the body parts' size; no data folder is needed.
        CTexture* image = manager.AddBitmap("BenchPart", D3DFMT_A8R8G8B8, SPRITE_SIDE, SPRITE_SIDE);
        if (image->Lock(true, false)) {
            for (int y = 0; y < SPRITE_SIDE; ++y)
                for (int x = 0; x < SPRITE_SIDE; ++x)
                    image->SetPixel(x, y, 0x40FFC080u);
            image->Unlock();
        }
        CSprite sprite;
        sprite.AttachTexture(image, true);
        sprite.blendMode = BLEND_ADDITIVE;

        // Placements spread over the screen, each with its own angle.
        D3DXMATRIX placements[SPRITES_PER_FRAME];
        for (int i = 0; i < SPRITES_PER_FRAME; ++i) {
            D3DXMatrixRotationYawPitchRoll(&placements[i], 0.0f, 0.0f, static_cast<float>(i) * 0.37f);
            placements[i]._41 = std::fmod(static_cast<float>(i) * 0.0137f, 0.9f) - 0.45f;
            placements[i]._42 = std::fmod(static_cast<float>(i) * 0.0291f, 0.9f) - 0.45f;
        }

        for (auto _ : state) {
            device.Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
            device.BeginScene();
            BeginDraw2D();
            for (const D3DXMATRIX& placement : placements) {
                SetWorldTransform(placement);
                sprite.Draw();
            }
            EndDraw2D();
            device.EndScene();
            benchmark::DoNotOptimize(device.BackBufferPixels());
        }
        state.SetItemsProcessed(state.iterations() * SPRITES_PER_FRAME);
        state.counters["sprites_per_second"] =
            benchmark::Counter(static_cast<double>(state.iterations() * SPRITES_PER_FRAME), benchmark::Counter::kIsRate);
    }
    SetD3DDevice(nullptr);
}

} // namespace

BENCHMARK(BM_RotatedAdditiveSprites)->Unit(benchmark::kMillisecond);
