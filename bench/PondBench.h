// A stand-alone device, a bitmap manager and the scenery, set up as the world
// does, for benchmarks of the creatures and the pond. No data folder is
// needed: the missing "Rock" image gives a blank texture.
#pragma once

#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Device.h"
#include "engine/graphics/RenderStateCache.h"
#include "engine/graphics/Texture.h"
#include "world/Scenery.h"

#include <memory>

class PondBench {
public:
    explicit PondBench(UINT side) : device(side, side)
    {
        SetD3DDevice(&device);
        SetTextureReferenceSize(800, 600);
        manager = std::make_unique<CBitmapResourceAddManager>(BITMAP_MANAGER_CAPACITY);
        scenery = std::make_unique<CScenery>();
    }
    ~PondBench()
    {
        scenery.reset();
        manager.reset();
        SetD3DDevice(nullptr);
    }

    IDirect3DDevice8 device;
    std::unique_ptr<CBitmapResourceAddManager> manager;
    std::unique_ptr<CScenery> scenery;
};
