// The process-wide graphics device and main window, for code that draws or
// reads input without needing the application object itself.
#pragma once

#include "platform/d3d8.h"

// The device of the application instance; without one (tests, tools,
// benchmarks) the stand-alone device set below, else null.
IDirect3DDevice8* GetD3DDevice();
// The application's main window, or null.
HWND GetMainWindow();
// Setting a stand-alone device resets the render-state caches as the
// application's start-up does (empty, then the engine's defaults); clearing
// it empties them.
void SetStandaloneDevice(IDirect3DDevice8* device);
