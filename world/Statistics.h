// Figures of how evolution goes: one record per ended generation of the
// unattended phase, and the arrivals of play since the last goal. Gathered
// by looking at the population only (no random draw, no creature changed),
// and kept as plain data for the whole run so it can be written out and read
// back as it stands.
#pragma once

#include "creature/Creature.h"

#include <cstdint>
#include <span>
#include <vector>

struct GenerationStatistics {
    std::uint32_t generation = 0; // 1 for the first generation that ended
    std::uint32_t steps = 0;      // generation-cycle steps it ran
    std::uint32_t endFrame = 0;   // the world's frameCounter when it ended
    std::uint32_t finished = 0;   // reached the last goal
    std::uint32_t dead = 0;       // not finished, no energy left
    // Finish times of the finishers, in steps; UNFINISHED_TIME when none finished.
    float bestFinishTime = UNFINISHED_TIME;
    float medianFinishTime = UNFINISHED_TIME;
    float worstFinishTime = UNFINISHED_TIME;
    std::uint32_t parents = 0; // size of the pool the next generation's parents are drawn from
    // Means over the population.
    float meanFins = 0.0f;
    float meanSize = 0.0f;
    float meanWeight = 0.0f;
    float meanFinPower = 0.0f;       // over every fin of the population; 0 when there is none
    float meanEnergy = 0.0f;         // energy left, a spent store counting as 0
    float meanFiringsPerStep = 0.0f; // a creature's fin firings over the steps of its life
};

// Arrivals during play since the last goal was set.
struct PlayStatistics {
    std::uint32_t finished = 0;
    float bestFinishTime = UNFINISHED_TIME;
};

// Everything gathered during a run; the world owns the one instance.
struct WorldStatistics {
    std::vector<GenerationStatistics> generations;
    PlayStatistics play;
};

// The figures of a generation from its population ranked by finish time
// (finishers first, fastest first).
GenerationStatistics GatherGenerationStatistics(std::span<const CCreature> ranked, std::uint32_t generation,
                                                std::uint32_t steps, std::uint32_t endFrame,
                                                std::uint32_t parents);

// Counts the creatures that arrived in the play step just taken: a creature
// records the step clock as its finish time on the step it finishes.
void ObservePlayStep(PlayStatistics& play, std::span<const CCreature> creatures, float stepClock);
