// A world as the program builds it, without the program: an 800 × 600
// stand-alone device with the application's device states, the shipped data
// folder as working directory, a focused 800 × 600 client area for the input
// devices, and the generator at its start.
#pragma once

#include "app/Device.h"
#include "app/Main.h"
#include "engine/services/InputDeviceSet.h"
#include "engine/services/Random.h"
#include "platform/InputFeed.h"
#include "platform/Win32Input.h"
#include "world/World.h"

#include <filesystem>

struct StandaloneWorld {
    StandaloneWorld()
    {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::path(SWIMLAB_SOURCE_DIR) / "Data");
        device = new IDirect3DDevice8(800, 600);
        SetStandaloneDevice(device);
        SetupDeviceState();
        randomSeed = RANDOM_START_SEED;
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
        SetStandaloneDevice(nullptr);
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
