// Targa files through the texture loader (our check, then the decoder), and
// the texture drawn as a sprite with each filter and blend mode.
#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Device.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "platform/d3dx8.h"
#include "platform/portable/TgaCheck.h"
#include "tests/fuzz/FuzzFolder.h"

#include <cstdint>

namespace {

constexpr UINT BUFFER_WIDTH = 24;
constexpr UINT BUFFER_HEIGHT = 16;

struct Engine {
    Engine()
    {
        FuzzFolder();
        SetD3DDevice(&device);
        SetTextureReferenceSize(BUFFER_WIDTH, BUFFER_HEIGHT);
        manager = new CBitmapResourceAddManager(BITMAP_MANAGER_CAPACITY);
    }
    IDirect3DDevice8 device{BUFFER_WIDTH, BUFFER_HEIGHT};
    CBitmapResourceAddManager* manager = nullptr;
};

void DrawOnce(CSprite& sprite, IDirect3DDevice8& device, DWORD filter, int blendMode)
{
    device.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
    device.BeginScene();
    BeginDraw2D();
    device.SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    device.SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    sprite.blendMode = blendMode;
    D3DMATRIX place{};
    place._11 = place._22 = place._33 = place._44 = 1.0f;
    SetWorldTransform(place);
    sprite.Draw();
    EndDraw2D();
    device.EndScene();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Engine engine;
    // The check alone must never read past the data.
    TgaImageInfo info;
    if (CheckTarga(data, size, static_cast<int>(D3DX_MAX_IMAGE_SIDE), &info) && info.mapFirst != 0)
        RebaseColourMap(data, size);

    WriteFuzzFile("Fuzz.TGA", data, size);
    CTexture texture("Fuzz", D3DFMT_UNKNOWN, 0, 0);
    CSprite sprite;
    sprite.AttachTexture(&texture, true);
    DrawOnce(sprite, engine.device, D3DTEXF_POINT, BLEND_OPAQUE);
    DrawOnce(sprite, engine.device, D3DTEXF_LINEAR, BLEND_ALPHA);
    DrawOnce(sprite, engine.device, D3DTEXF_LINEAR, BLEND_ADDITIVE);
    return 0;
}
