// Everything the turns after a save read, as plain data: read from a save
// file and checked before the program starts, then put in place of the
// freshly built world's state before the first turn.
#pragma once

#include "creature/Goals.h"
#include "engine/services/Mouse.h"
#include "platform/dinput8.h"
#include "world/Scenery.h"
#include "world/World.h"

#include <cstdint>
#include <vector>

struct SavedMember {
    float angle = 0.0f; // the offset and the push follow from it
    float power = MEMBER_MIN_POWER;
    std::uint32_t fireCount = 0;
    float activity = 0.0f;
    bool strongWiggle = false;
};

struct SavedCreature {
    float colour[4] = {};
    float size = 1.0f;
    float weight = 1.0f;
    float energy = 0.0f;
    std::uint32_t age = 0;
    D3DXMATRIX transform{}; // orientation and, in its fourth row, position
    D3DXVECTOR3 velocity{};
    float heading = 0.0f;
    float turnRate = 0.0f;
    std::uint32_t goalIndex = 0;
    bool finished = false;
    bool held = false;
    float finishTime = UNFINISHED_TIME;
    std::vector<SavedMember> members;
};

struct SaveState {
    // The run.
    std::uint32_t startSeed = RANDOM_START_SEED;
    std::uint32_t unattendedGenerations = UNATTENDED_GENERATIONS;
    std::uint64_t turn = 0; // loop turns the run had completed
    std::uint32_t randomState = RANDOM_START_SEED;
    // The world.
    std::uint32_t frameCounter = 0;
    std::uint32_t generation = 0;
    std::uint32_t step = 0;
    bool playMode = false;
    bool paused = false;
    bool drawFlag = false;
    std::uint32_t renderFrequency = INITIAL_RENDER_FREQUENCY;
    std::int32_t grabbedIndex = -1;
    float zoom = 1.0f;
    D3DXVECTOR3 pan{};
    float stepClock = 0.0f;
    std::vector<GoalPoint> goals;
    std::vector<SavedCreature> creatures;
    WorldStatistics statistics;
    // The drawing.
    std::uint8_t goalBlink = 0;
    float heldPhase = 0.0f;
    bool overlayShown = false;
    // The pond: both height fields, and which one disturbances go into.
    std::vector<std::int16_t> heights[2];
    int currentField = 1;
    // The input: what the shell has gathered, and what the devices last read.
    std::uint8_t feedKeys[KEYBOARD_STATE_SIZE] = {};
    std::uint8_t feedButtons[8] = {};
    std::uint8_t feedKeysWentDown[KEYBOARD_STATE_SIZE] = {}; // pressed since the devices last read them
    std::uint8_t feedButtonsWentDown[8] = {};
    int feedCursorX = 0, feedCursorY = 0;
    bool feedFocused = true;
    MouseMemory mouse;
    BYTE keyboardKeys[KEYBOARD_STATE_SIZE] = {};
};

class CInputDeviceSet;
struct InputFeed;

// Puts the saved state in place of the world's. With devices and a feed,
// their saved state too; without (a window, whose real devices take over),
// they are left as they are.
void RestoreSaveState(const SaveState& save, CWorld& world, CInputDeviceSet* devices, InputFeed* feed);
