// The statistics' fields in the save and the statistics file, each declared
// once (see world/RecordFields.h).
#pragma once

#include "world/RecordFields.h"
#include "world/Statistics.h"
#include "world/StateRecords.h"
#include "world/World.h"

// A generation's finish time: a step of the generation when some finished.
constexpr Real GenerationTime(const char* name, const char* column, std::uint32_t finished)
{
    Real field = FinishTime(name, finished > 0, static_cast<float>(STEPS_PER_GENERATION));
    field.column = column;
    return field;
}

// The means: of values in their own bounds (a member count, a size, a power,
// an energy, at most one firing per fin and step), 0 for an empty population.
// The fields of a generation's record in the save, in the order of the
// statistics file's columns; finish times are empty there when none finished.
template <typename V, typename S>
void GenerationStatisticsFields(V& v, S& s)
{
    v(Whole{"generation", 0, U32_MAX, Label::WORD, "generation"}, s.generation);
    v(Whole{"steps", 1, STEPS_PER_GENERATION, Label::WORD, "steps"}, s.steps);
    v(Whole{"endFrame", 0, U32_MAX, Label::WORD, "end_step"}, s.endFrame);
    v(Whole{"finished", 0, POPULATION_SIZE, Label::WORD, "finished"}, s.finished);
    v(Whole{"dead", 0, POPULATION_SIZE, Label::WORD, "dead"}, s.dead);
    v(GenerationTime("bestFinishTime", "best_time", s.finished), s.bestFinishTime);
    v(GenerationTime("medianFinishTime", "median_time", s.finished), s.medianFinishTime);
    v(GenerationTime("worstFinishTime", "worst_time", s.finished), s.worstFinishTime);
    v(Whole{"parents", 1, POPULATION_SIZE, Label::WORD, "parents"}, s.parents);
    // The save's word is the one of its first format.
    v(Real{"meanMembers", 0.0f, static_cast<float>(MAX_MEMBERS), Label::WORD, "mean_fins"}, s.meanFins);
    v(Real{"meanSize", 0.0f, MAX_SIZE, Label::WORD, "mean_size"}, s.meanSize);
    v(Real{"meanWeight", 0.0f, MAX_SIZE, Label::WORD, "mean_weight"}, s.meanWeight);
    v(Real{"meanFinPower", 0.0f, MEMBER_MAX_POWER, Label::WORD, "mean_fin_power"}, s.meanFinPower);
    v(Real{"meanEnergy", 0.0f, MAX_ENERGY, Label::WORD, "mean_energy"}, s.meanEnergy);
    v(Real{"meanFiringsPerStep", 0.0f, static_cast<float>(MAX_MEMBERS), Label::WORD, "mean_firings_per_step"}, s.meanFiringsPerStep);
}

// "playFinished <u> playBestFinishTime <f>" in the save's statistics record.
template <typename V, typename P>
void PlayStatisticsFields(V& v, P& p)
{
    v(Whole{"playFinished", 0, POPULATION_SIZE}, p.finished);
    v(FinishTime("playBestFinishTime", p.finished > 0, MAX_STEP_CLOCK), p.bestFinishTime);
}
