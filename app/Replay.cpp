// StartReplay of app/Archive.h: the keyframe in the world, then the
// generations after it run without drawing up to the replayed one's start.
#include "app/Archive.h"

#include "platform/StopSignal.h"
#include "world/Controls.h"
#include "world/World.h"

void StartReplay(const ReplayStart& start, std::uint32_t generation, CWorld& world)
{
    // The view is the user's: the camera and the overlay stay as they are.
    const CCamera camera = world.camera;
    const bool overlayShown = world.overlayShown;
    RestoreSaveState(start.keyframe, world, nullptr, nullptr);
    world.camera = camera;
    world.overlayShown = overlayShown;
    world.outsideChanges.clear();
    world.paused = false;
    world.replay.active = true;
    world.replay.generation = generation;
    world.replay.changes = start.changes;
    // A keyframe ReadReplayStart took is of a run that breeds past the
    // generation; play or a stop signal ends the loop all the same.
    while (world.generation + 1 < generation && !world.playMode && StopSignalReceived() == 0)
        world.Step(WorldControls{});
}
