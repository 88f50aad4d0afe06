// A small device, a bitmap manager and the scenery in a data folder of the
// test's own (without a "Rock" file), set up as the world does, so that
// creatures have water to swim in.
#pragma once

#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Device.h"
#include "engine/graphics/RenderStateCache.h"
#include "engine/graphics/Texture.h"
#include "tests/support/TempFolder.h"
#include "world/Scenery.h"

#include <gtest/gtest.h>
#include <memory>

class PondFixture : public testing::Test {
protected:
    void SetUp() override
    {
        dir.Enter();
        device = std::make_unique<IDirect3DDevice8>(64, 64);
        SetD3DDevice(device.get());
        SetTextureReferenceSize(800, 600);
        manager = std::make_unique<CBitmapResourceAddManager>(BITMAP_MANAGER_CAPACITY);
        scenery = std::make_unique<CScenery>();
    }
    void TearDown() override
    {
        scenery.reset();
        manager.reset();
        SetD3DDevice(nullptr);
        device.reset();
    }

    TempFolder dir;
    std::unique_ptr<IDirect3DDevice8> device;
    std::unique_ptr<CBitmapResourceAddManager> manager;
    std::unique_ptr<CScenery> scenery;
};
