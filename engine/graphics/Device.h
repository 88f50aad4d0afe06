// The process-wide graphics device the engine draws with: a slot the
// application fills when its device is made and empties before it goes;
// tests, tools and benchmarks fill it with a device of their own.
#pragma once

#include "platform/d3d8.h"

// The device in the slot, or null.
IDirect3DDevice8* GetD3DDevice();
// Filling the slot resets the render-state caches (empty, then the engine's
// defaults, which the second read back from the device); emptying it empties
// them.
void SetD3DDevice(IDirect3DDevice8* device);
