// The program's one application object on the shell: reads the window size
// from "main.INI", creates the input devices and the world with the device,
// and runs one world step per idle turn, drawing only when the world asks.
#pragma once

#include "engine/services/Random.h"
#include "platform/AppShell.h"

#include <functional>

class CWorld;
class CInputDeviceSet;

constexpr int MAX_CLIENT_SIDE = 16384; // larger configured sides are nonsense
// The real-time pace of play, in steps a second: the pace key's unless
// --pace gives another, at most the second.
constexpr unsigned DEFAULT_PACE = 60;
constexpr unsigned MAX_PACE = 10000;

class CMainApp : public CAppShell {
public:
    CMainApp();
    ~CMainApp() override;

    HRESULT RunFrame() override;
    HRESULT InitApp() override;
    HRESULT CreateDeviceObjects() override;
    HRESULT RestoreDeviceState() override;
    HRESULT StepFrame() override;
    HRESULT DrawFrame() override;
    HRESULT ReleaseDeviceState() override;
    HRESULT DestroyDeviceObjects() override;
    HRESULT ShutdownApp() override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    DWORD ClientWidth() const { return clientWidth; }
    DWORD ClientHeight() const { return clientHeight; }
    CWorld* World() const { return world; }

    CInputDeviceSet* inputDevices;
    CWorld* world;

    // Called after every world step (headless progress, the statistics file).
    void SetStepHook(std::function<void(const CWorld& world)> hook) { stepHook = std::move(hook); }
    // The world starts with its statistics overlay shown.
    bool overlayAtStart = false;
    // Play runs at this many steps a second while paceOn (the pace key
    // switches it); breeding never waits. Only when turns run changes.
    unsigned pace = DEFAULT_PACE;
    bool paceOn = false;
    // The world's generator state before it draws its population.
    std::uint32_t worldSeed = RANDOM_START_SEED;

private:
    std::function<void(const CWorld&)> stepHook;
};

// The process-wide application instance, or null.
CMainApp* GetMainApp();

// Projection, view and world transforms for scene units −0.5 … +0.5 across
// the back buffer.
void SetupTransforms();
// The render states, filters and transforms the application draws with, set
// on the current device after every (re)start of it.
void SetupDeviceState();
