// A square stand-alone device with the creature sprites loaded from the
// working folder, for the tools that draw creatures alone over pond water
// (the icon, the report's pictures). It fills the device slot while it lives.
#pragma once

#include "creature/CreatureDraw.h"
#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Device.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/Texture.h"
#include "world/ReferenceScreen.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

constexpr int MIN_STAGE_SIDE = 16;   // pixels
constexpr int MAX_STAGE_SIDE = 1024; // pixels
constexpr D3DCOLOR WATER_TEAL = 0xFF1E3C3C;

struct CreatureStage {
    explicit CreatureStage(int side) : device(new IDirect3DDevice8(static_cast<UINT>(side), static_cast<UINT>(side)))
    {
        SetD3DDevice(device);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        // Images keep the proportions they have in the program's 800 × 600 tank.
        SetTextureReferenceSize(REFERENCE_WIDTH, REFERENCE_HEIGHT);
        bitmaps = new CBitmapResourceAddManager(BITMAP_MANAGER_CAPACITY);
        sprites = LoadCreatureSprites();
    }
    ~CreatureStage()
    {
        ReleaseCreatureSprites(sprites);
        delete bitmaps;
        SetD3DDevice(nullptr);
        device->Release();
    }
    CreatureStage(const CreatureStage&) = delete;
    CreatureStage& operator=(const CreatureStage&) = delete;

    // Makes the Data folder the working folder, before a stage loads its
    // sprites from it; false, after a line on stderr, when it cannot.
    static bool EnterDataFolder(const char* folder)
    {
        std::error_code error;
        std::filesystem::current_path(folder, error);
        if (error)
            std::fprintf(stderr, "cannot enter %s\n", folder);
        return !error;
    }

    // One picture: pond water, then draw(sprites) in the 2D drawing mode;
    // the back buffer's side × side pixels.
    template <typename Draw>
    const std::uint32_t* DrawOverWater(Draw draw)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, WATER_TEAL, 1.0f, 0);
        device->BeginScene();
        BeginDraw2D();
        draw(sprites);
        EndDraw2D();
        device->EndScene();
        return device->BackBufferPixels();
    }

    IDirect3DDevice8* device;
    CBitmapResourceAddManager* bitmaps = nullptr;
    CreatureSprites sprites;
};
