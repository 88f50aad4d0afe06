// The statistics' fields in the save and the statistics file, each declared
// once (see world/RecordFields.h).
#pragma once

#include "world/RecordFields.h"
#include "world/Statistics.h"
#include "world/World.h"

// The fields of a generation's record in the save, in the order of the
// statistics file's columns; finish times are empty there when none finished.
template <typename V, typename S>
void GenerationStatisticsFields(V& v, S& s)
{
    v(Whole{"generation", 0, U32_MAX, Label::WORD, "generation"}, s.generation);
    v(Whole{"steps", 0, STEPS_PER_GENERATION, Label::WORD, "steps"}, s.steps);
    v(Whole{"endFrame", 0, U32_MAX, Label::WORD, "end_step"}, s.endFrame);
    v(Whole{"finished", 0, POPULATION_SIZE, Label::WORD, "finished"}, s.finished);
    v(Whole{"dead", 0, POPULATION_SIZE, Label::WORD, "dead"}, s.dead);
    v(Real{"bestFinishTime", -ANY_FLOAT, ANY_FLOAT, Label::WORD, "best_time", true}, s.bestFinishTime);
    v(Real{"medianFinishTime", -ANY_FLOAT, ANY_FLOAT, Label::WORD, "median_time", true}, s.medianFinishTime);
    v(Real{"worstFinishTime", -ANY_FLOAT, ANY_FLOAT, Label::WORD, "worst_time", true}, s.worstFinishTime);
    v(Whole{"parents", 0, POPULATION_SIZE, Label::WORD, "parents"}, s.parents);
    // The save's word is the one of its first format.
    v(Real{"meanMembers", -ANY_FLOAT, ANY_FLOAT, Label::WORD, "mean_fins"}, s.meanFins);
    v(Real{"meanSize", -ANY_FLOAT, ANY_FLOAT, Label::WORD, "mean_size"}, s.meanSize);
    v(Real{"meanWeight", -ANY_FLOAT, ANY_FLOAT, Label::WORD, "mean_weight"}, s.meanWeight);
    v(Real{"meanFinPower", -ANY_FLOAT, ANY_FLOAT, Label::WORD, "mean_fin_power"}, s.meanFinPower);
    v(Real{"meanEnergy", -ANY_FLOAT, ANY_FLOAT, Label::WORD, "mean_energy"}, s.meanEnergy);
    v(Real{"meanFiringsPerStep", -ANY_FLOAT, ANY_FLOAT, Label::WORD, "mean_firings_per_step"}, s.meanFiringsPerStep);
}

// "playFinished <u> playBestFinishTime <f>" in the save's statistics record.
template <typename V, typename P>
void PlayStatisticsFields(V& v, P& p)
{
    v(Whole{"playFinished", 0, POPULATION_SIZE}, p.finished);
    v(Real{"playBestFinishTime", -ANY_FLOAT, ANY_FLOAT}, p.bestFinishTime);
}
