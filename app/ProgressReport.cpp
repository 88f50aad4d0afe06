#include "app/ProgressReport.h"

#include "world/World.h"

#include <cstdio>

void CProgressReport::Resume(const CWorld& world)
{
    reportedGeneration = world.generation;
    reportedPlay = world.playMode != 0;
}

void CProgressReport::AfterStep(const CWorld& world)
{
    const std::vector<GenerationStatistics>& generations = world.statistics.generations;
    if (world.generation != reportedGeneration && !generations.empty()) {
        reportedGeneration = world.generation;
        const GenerationStatistics& last = generations.back();
        if (last.finished > 0)
            std::printf("generation %u: %u of %u finished, best finish time %.0f, median %g, mean fins %.2f\n",
                        last.generation, last.finished, static_cast<unsigned>(world.creatures.size()),
                        static_cast<double>(last.bestFinishTime), static_cast<double>(last.medianFinishTime),
                        static_cast<double>(last.meanFins));
        else
            std::printf("generation %u: none of %u finished, mean fins %.2f\n", last.generation,
                        static_cast<unsigned>(world.creatures.size()), static_cast<double>(last.meanFins));
    }
    if (world.playMode && !reportedPlay) {
        reportedPlay = true;
        std::printf("play begins after %u steps\n", world.frameCounter);
    }
    std::fflush(stdout);
}
