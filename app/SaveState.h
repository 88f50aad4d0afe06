// Everything the turns after a save read, as plain data: read from a save
// file and checked before the program starts, then put in place of the
// freshly built world's state before the first turn. Its fields have the
// names of the world's, so that one declaration of a record's fields
// (world/StateRecords.h, app/SaveRecords.h) serves both.
#pragma once

#include "creature/Creature.h"
#include "creature/Goals.h"
#include "engine/services/Mouse.h"
#include "platform/InputFeed.h"
#include "platform/dinput8.h"
#include "world/Scenery.h"
#include "world/World.h"

#include <cstdint>
#include <vector>

struct SaveState {
    // The run.
    std::uint32_t startSeed = RANDOM_START_SEED;
    std::uint32_t unattendedGenerations = UNATTENDED_GENERATIONS;
    std::uint64_t turn = 0; // loop turns the run had completed
    EvolutionParameters parameters;
    RunFork fork;
    CRandom random; // the generator's state
    // The world.
    std::uint32_t frameCounter = 0;
    std::uint32_t generation = 0;
    std::uint32_t step = 0;
    std::int32_t playMode = 0;
    bool paused = false;
    bool drawFlag = false;
    std::uint32_t renderFrequency = INITIAL_RENDER_FREQUENCY;
    std::int32_t grabbedIndex = -1;
    CCamera camera;
    float stepClock = 0.0f;
    std::vector<GoalPoint> goals;
    std::vector<CCreature> creatures; // transforms whole: the position and the rotation
    WorldStatistics statistics;
    std::vector<OutsideChange> outsideChanges;
    // The drawing.
    std::uint8_t goalBlink = 0;
    float heldPhase = 0.0f;
    bool overlayShown = false;
    // The pond: both height fields, and which one disturbances go into.
    std::vector<std::int16_t> heights[2];
    int currentField = 1;
    // The input: what the shell has gathered, and what the devices last read.
    InputFeed feed; // its motion and wheel are not saved: none is pending between turns
    MouseMemory mouse;
    BYTE keyboardKeys[KEYBOARD_STATE_SIZE] = {};
};

class CInputDeviceSet;

// Puts the saved state in place of the world's. With devices and a feed,
// their saved state too; without (a window, whose real devices take over),
// they are left as they are.
void RestoreSaveState(const SaveState& save, CWorld& world, CInputDeviceSet* devices, InputFeed* feed);
