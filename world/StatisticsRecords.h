// The statistics' fields in the save and the statistics file, each declared
// once (see world/RecordFields.h).
#pragma once

#include "world/RecordFields.h"
#include "world/Statistics.h"
#include "world/StateRecords.h"
#include "world/World.h"

#include <cmath>
#include <limits>

// A generation's finish time: a step of the generation when some finished.
constexpr Real GenerationTime(const char* name, const char* column, std::uint32_t finished,
                              const RecordLimits& limits)
{
    Real field = FinishTime(name, finished > 0, static_cast<float>(limits.stepsPerGeneration));
    field.column = column;
    return field;
}

// The largest mean of count sizes of a generation's population (bred once
// less than its number): summed one after the other in floats, each sum and
// the division may round up by a share of 2^-24. The first population's sizes
// are at most MAX_SIZE, whose sums are exact.
inline float MeanSizeBound(std::uint32_t generation, std::uint32_t count)
{
    if (generation <= 1)
        return MAX_SIZE;
    const float largest = BredSizeRange(generation - 1).max;
    const double rounding = std::pow(1.0 + FLOAT_ROUNDING_SHARE, static_cast<double>(count));
    return std::nextafter(static_cast<float>(static_cast<double>(largest) * rounding),
                          std::numeric_limits<float>::max());
}

// The means: of values in their own bounds (a member count, a size, a power,
// an energy, at most one firing per fin and step), 0 for an empty population.
// The fields of a generation's record in the save, in the order of the
// statistics file's columns; finish times are empty there when none finished.
template <typename V, typename S>
void GenerationStatisticsFields(V& v, S& s, const RecordLimits& limits)
{
    v(Whole{"generation", 0, U32_MAX, Label::WORD, "generation"}, s.generation);
    v(Whole{"steps", 1, limits.stepsPerGeneration, Label::WORD, "steps"}, s.steps);
    v(Whole{"endFrame", 0, U32_MAX, Label::WORD, "end_step"}, s.endFrame);
    v(Whole{"finished", 0, limits.population, Label::WORD, "finished"}, s.finished);
    v(Whole{"dead", 0, limits.population, Label::WORD, "dead"}, s.dead);
    v(GenerationTime("bestFinishTime", "best_time", s.finished, limits), s.bestFinishTime);
    v(GenerationTime("medianFinishTime", "median_time", s.finished, limits), s.medianFinishTime);
    v(GenerationTime("worstFinishTime", "worst_time", s.finished, limits), s.worstFinishTime);
    v(Whole{"parents", 1, limits.population, Label::WORD, "parents"}, s.parents);
    // The save's word is the one of its first format.
    v(Real{"meanMembers", 0.0f, static_cast<float>(MAX_MEMBERS), Label::WORD, "mean_fins"}, s.meanFins);
    const float meanSizeBound = MeanSizeBound(s.generation, limits.population);
    v(Real{"meanSize", 0.0f, meanSizeBound, Label::WORD, "mean_size"}, s.meanSize);
    v(Real{"meanWeight", 0.0f, meanSizeBound, Label::WORD, "mean_weight"}, s.meanWeight);
    v(Real{"meanFinPower", 0.0f, MEMBER_MAX_POWER, Label::WORD, "mean_fin_power"}, s.meanFinPower);
    v(Real{"meanEnergy", 0.0f, MAX_ENERGY, Label::WORD, "mean_energy"}, s.meanEnergy);
    v(Real{"meanFiringsPerStep", 0.0f, static_cast<float>(MAX_MEMBERS), Label::WORD, "mean_firings_per_step"}, s.meanFiringsPerStep);
}

// "playFinished <u> playBestFinishTime <f>" in the save's statistics record.
template <typename V, typename P>
void PlayStatisticsFields(V& v, P& p, const RecordLimits& limits)
{
    v(Whole{"playFinished", 0, limits.population}, p.finished);
    v(FinishTime("playBestFinishTime", p.finished > 0, MAX_STEP_CLOCK), p.bestFinishTime);
}
