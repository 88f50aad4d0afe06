#include "app/SaveState.h"

#include "engine/services/Assert.h"
#include "engine/services/InputDeviceSet.h"
#include "engine/services/Keyboard.h"
#include "platform/InputFeed.h"

#include <algorithm>

namespace {

CCreature RestoreCreature(const SavedCreature& saved)
{
    CCreature creature;
    std::copy(std::begin(saved.colour), std::end(saved.colour), creature.colour);
    creature.size = saved.size;
    creature.weight = saved.weight;
    creature.energy = saved.energy;
    creature.age = saved.age;
    creature.transform = saved.transform;
    creature.velocity = saved.velocity;
    creature.heading = saved.heading;
    creature.turnRate = saved.turnRate;
    creature.goalIndex = saved.goalIndex;
    creature.finished = saved.finished;
    creature.held = saved.held;
    creature.finishTime = saved.finishTime;
    for (const SavedMember& savedMember : saved.members) {
        CFin fin;
        fin.SetAngle(savedMember.angle);
        fin.SetPower(savedMember.power);
        fin.fireCount = savedMember.fireCount;
        fin.activity = savedMember.activity;
        fin.strongWiggle = savedMember.strongWiggle;
        creature.members.push_back(fin);
    }
    return creature;
}

} // namespace

void RestoreSaveState(const SaveState& save, CWorld& world, CInputDeviceSet* devices, InputFeed* feed)
{
    world.random.state = save.randomState;
    world.startSeed = save.startSeed;
    world.unattendedGenerations = save.unattendedGenerations;
    world.frameCounter = save.frameCounter;
    world.generation = save.generation;
    world.step = save.step;
    world.playMode = save.playMode ? 1 : 0;
    world.paused = save.paused;
    world.drawFlag = save.drawFlag;
    world.renderFrequency = save.renderFrequency;
    world.grabbedIndex = save.grabbedIndex;
    world.camera.zoom = save.zoom;
    world.camera.pan = save.pan;
    world.statistics = save.statistics;
    world.overlayShown = save.overlayShown;
    world.stepClock = save.stepClock;
    world.goals.assign(save.goals.begin(), save.goals.end());
    world.creatures.clear();
    for (const SavedCreature& saved : save.creatures)
        world.creatures.push_back(RestoreCreature(saved));

    world.goalBlink = save.goalBlink;
    world.heldPhase = save.heldPhase;
    if (CScenery* scenery = world.scenery.Get()) {
        SWIMLAB_ASSERT(save.heights[0].size() == WATER_CELLS && save.heights[1].size() == WATER_CELLS);
        std::copy(save.heights[0].begin(), save.heights[0].end(), scenery->heightsA);
        std::copy(save.heights[1].begin(), save.heights[1].end(), scenery->heightsB);
        scenery->currentHeights = save.currentField == 0 ? scenery->heightsA : scenery->heightsB;
        scenery->previousHeights = save.currentField == 0 ? scenery->heightsB : scenery->heightsA;
    }

    if (feed) {
        std::copy(std::begin(save.feedKeys), std::end(save.feedKeys), feed->keys);
        std::copy(std::begin(save.feedButtons), std::end(save.feedButtons), feed->buttons);
        std::copy(std::begin(save.feedKeysWentDown), std::end(save.feedKeysWentDown), feed->keysWentDown);
        std::copy(std::begin(save.feedButtonsWentDown), std::end(save.feedButtonsWentDown), feed->buttonsWentDown);
        feed->cursorX = save.feedCursorX;
        feed->cursorY = save.feedCursorY;
        feed->motionX = feed->motionY = feed->wheel = 0;
        feed->focused = save.feedFocused;
    }
    if (devices) {
        if (CMouse* mouse = devices->GetMouse())
            mouse->RestoreMemory(save.mouse);
        if (CKeyboard* keyboard = devices->GetKeyboard())
            keyboard->RestoreKeys(save.keyboardKeys);
    }
}
