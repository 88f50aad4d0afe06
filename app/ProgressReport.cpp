#include "app/ProgressReport.h"

#include "world/World.h"

#include <cstdio>

void CProgressReport::AfterStep(const CWorld& world)
{
    if (world.generation != reportedGeneration) {
        reportedGeneration = world.generation;
        if (world.lastEnded.finishedCount > 0)
            std::printf("generation %u: %u of %zu finished, best finish time %.0f\n", world.generation,
                        world.lastEnded.finishedCount, world.creatures.size(),
                        static_cast<double>(world.lastEnded.bestFinishTime));
        else
            std::printf("generation %u: none of %zu finished\n", world.generation, world.creatures.size());
    }
    if (world.playMode && !reportedPlay) {
        reportedPlay = true;
        std::printf("play begins after %u steps\n", world.frameCounter);
    }
    std::fflush(stdout);
}
