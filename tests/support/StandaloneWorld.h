// A world as the program builds it, without the program: an 800 × 600
// stand-alone device with the application's device states, the shipped data
// folder as working directory, a focused 800 × 600 client area for the input
// devices, and the world on the default seed.
#pragma once

#include "app/MainApp.h"
#include "engine/graphics/Device.h"
#include "engine/services/InputDeviceSet.h"
#include "platform/InputFeed.h"
#include "platform/Win32Input.h"
#include "world/World.h"

#include <filesystem>

struct StandaloneWorld {
    explicit StandaloneWorld(UINT width = 800, UINT height = 600)
    {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::path(SWIMLAB_SOURCE_DIR) / "Data");
        device = new IDirect3DDevice8(width, height);
        SetD3DDevice(device);
        SetupDeviceState();
        GetInputFeed() = InputFeed{};
        GetInputFeed().focused = true;
        SetWindowClientSize(800, 600);
        input = new CInputDeviceSet();
        world = new CWorld();
    }
    ~StandaloneWorld()
    {
        delete world;
        delete input;
        SetD3DDevice(nullptr);
        device->Release();
        std::filesystem::current_path(previous);
    }
    StandaloneWorld(const StandaloneWorld&) = delete;
    StandaloneWorld& operator=(const StandaloneWorld&) = delete;

    std::filesystem::path previous;
    IDirect3DDevice8* device = nullptr;
    CInputDeviceSet* input = nullptr;
    CWorld* world = nullptr;
};
