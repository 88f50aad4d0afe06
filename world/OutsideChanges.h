// What came from outside the simulation while the population was bred and
// changed it: a creature dragged (or let go), and the render frequency (which
// decides the steps on which the pond's waves spread). Recorded as the run
// goes, they let a replay of a generation run exactly as it ran.
#pragma once

#include "platform/d3dx8.h"

#include <cstdint>
#include <vector>

struct OutsideChange {
    enum class Kind : std::uint8_t { DRAG, RENDER_FREQUENCY };
    Kind kind = Kind::DRAG;
    std::uint32_t generation = 0; // the generation being bred, 1 for the first
    // The world's frameCounter when it happened: a drag is applied before the
    // step that follows it, a render frequency after the step that led to it.
    std::uint32_t frame = 0;
    std::int32_t index = -1;  // DRAG: the creature
    bool held = false;        // DRAG: false when it was let go
    D3DXVECTOR3 position{};   // DRAG: where it was put
    std::uint32_t renderFrequency = 0; // RENDER_FREQUENCY: the new one …
    bool drawFlag = false;             // … and the draw flag it left
};

// A replay of one generation: the world runs from its start with the user's
// drags, render-frequency keys and Esc ignored, applies the recorded changes
// instead, and pauses once the generation has ended.
struct ReplayState {
    bool active = false;
    std::uint32_t generation = 0;      // the generation replayed
    std::vector<OutsideChange> changes; // in the order they happened (frames never decrease)
};
