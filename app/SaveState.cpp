#include "app/SaveState.h"

#include "app/SaveRecords.h"
#include "engine/services/Assert.h"
#include "engine/services/InputDeviceSet.h"
#include "engine/services/Keyboard.h"
#include "world/RecordFields.h"

#include <algorithm>

namespace {

// Visits a record's fields in a destination and a source at once.
struct CCopy {
    void operator()(const Word&) {}
    template <typename F, typename D, typename S>
    void operator()(const F&, D& to, const S& from)
    {
        to = from;
    }
};

} // namespace

void RestoreSaveState(const SaveState& save, CWorld& world, CInputDeviceSet* devices, InputFeed* feed)
{
    CCopy copy;
    RunFields(copy, world, save);
    world.parameters = save.parameters;
    world.fork = save.fork;
    RandomFields(copy, world, save);
    WorldFields(copy, RecordLimits{}, world, save);
    CameraFields(copy, world, save);
    StepClockFields(copy, world, save);
    world.goals.assign(save.goals.begin(), save.goals.end());
    world.creatures = save.creatures;
    for (CCreature& creature : world.creatures)
        for (CFin& member : creature.members) {
            CFin fin; // the saved fields on a new fin, its offset and axis derived from the angle
            MemberFields(copy, fin, member);
            fin.SetAngle(fin.angle);
            member = fin;
        }
    world.statistics = save.statistics;
    world.outsideChanges = save.outsideChanges;
    DrawingFields(copy, world, save);
    if (CScenery* scenery = world.scenery.Get()) {
        SWIMLAB_ASSERT(save.heights[0].size() == WATER_CELLS && save.heights[1].size() == WATER_CELLS);
        std::copy(save.heights[0].begin(), save.heights[0].end(), scenery->heightsA);
        std::copy(save.heights[1].begin(), save.heights[1].end(), scenery->heightsB);
        scenery->currentHeights = save.currentField == 0 ? scenery->heightsA : scenery->heightsB;
        scenery->previousHeights = save.currentField == 0 ? scenery->heightsB : scenery->heightsA;
    }

    if (feed)
        *feed = save.feed;
    if (devices) {
        if (CMouse* mouse = devices->GetMouse())
            mouse->RestoreMemory(save.mouse);
        if (CKeyboard* keyboard = devices->GetKeyboard())
            keyboard->RestoreKeys(save.keyboardKeys);
    }
}
