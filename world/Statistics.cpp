#include "world/Statistics.h"

#include "engine/services/Assert.h"

GenerationStatistics GatherGenerationStatistics(std::span<const CCreature> ranked, std::uint32_t generation,
                                                std::uint32_t steps, std::uint32_t endFrame,
                                                std::uint32_t parents)
{
    GenerationStatistics s;
    s.generation = generation;
    s.steps = steps;
    s.endFrame = endFrame;
    s.parents = parents;

    float members = 0.0f, size = 0.0f, weight = 0.0f, energy = 0.0f, firingRate = 0.0f, finPower = 0.0f;
    std::uint32_t fins = 0;
    for (const CCreature& c : ranked) {
        if (c.finished)
            s.finished += 1;
        else if (c.energy <= 0.0f)
            s.dead += 1;
        members = members + static_cast<float>(c.members.size());
        size = size + c.size;
        weight = weight + c.weight;
        if (c.energy > 0.0f)
            energy = energy + c.energy;
        std::uint32_t firings = 0;
        for (const CFin& fin : c.members) {
            finPower = finPower + fin.power;
            fins += 1;
            firings += fin.fireCount;
        }
        if (c.age > 0)
            firingRate = firingRate + static_cast<float>(firings) / static_cast<float>(c.age);
    }
    if (s.finished > 0) {
        // The finishers lead the ranking, fastest first.
        const std::uint32_t k = s.finished;
        SWIMLAB_ASSERT(ranked[k - 1].finished && ranked[0].finishTime <= ranked[k - 1].finishTime);
        s.bestFinishTime = ranked[0].finishTime;
        s.worstFinishTime = ranked[k - 1].finishTime;
        s.medianFinishTime = k % 2 == 1 ? ranked[k / 2].finishTime
                                        : (ranked[k / 2 - 1].finishTime + ranked[k / 2].finishTime) * 0.5f;
    }
    if (!ranked.empty()) {
        const float n = static_cast<float>(ranked.size());
        s.meanFins = members / n;
        s.meanSize = size / n;
        s.meanWeight = weight / n;
        s.meanEnergy = energy / n;
        s.meanFiringsPerStep = firingRate / n;
    }
    if (fins > 0)
        s.meanFinPower = finPower / static_cast<float>(fins);
    return s;
}

void ObservePlayStep(PlayStatistics& play, std::span<const CCreature> creatures, float stepClock)
{
    for (const CCreature& c : creatures) {
        if (!c.finished || c.finishTime != stepClock)
            continue;
        play.finished += 1;
        if (c.finishTime < play.bestFinishTime)
            play.bestFinishTime = c.finishTime;
    }
}
