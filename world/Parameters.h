// The evolution's parameters: what an experiment may change about a run.
// The world holds one value of them; the defaults give the program's own
// run. PARAMETER_TABLE names, explains and bounds each of them, and the
// options, --help, the README, the saves and the overlay all come from it.
#pragma once

#include "creature/Creature.h"
#include "creature/Genome.h"
#include "creature/Member.h"

#include <cstdint>
#include <span>
#include <string>

// The run's own population, generation length and goal store, unless it
// sets others.
constexpr int POPULATION_SIZE = 64;
constexpr std::uint32_t STEPS_PER_GENERATION = 12000; // at most, before a generation ends
constexpr float GOAL_ENERGY = 10000.0f;
// What a run may set: two parents breed; the largest values.
constexpr std::uint32_t MIN_POPULATION = 2;
constexpr std::uint32_t MAX_POPULATION = 4096;
constexpr std::uint32_t MAX_STEPS_PER_GENERATION = 1000000;
constexpr float MAX_GOAL_ENERGY = 100000.0f;

struct EvolutionParameters {
    std::uint32_t population = POPULATION_SIZE;
    std::uint32_t stepsPerGeneration = STEPS_PER_GENERATION;
    std::uint32_t goalsPerGeneration = 3;
    float goalDistance = 0.45f;
    float goalEnergy = GOAL_ENERGY;
    float parentShare = 0.5f; // parents come from the better half
    float finMutation = MEMBER_MUTATION_CHANCE;
    float creatureMutation = CREATURE_MUTATION_CHANCE;
    float sizeMutation = SIZE_MUTATION_STEP;
    float mutation = 1.0f; // scales every mutation's chance and strength
    float startEnergy = START_ENERGY;

    bool operator==(const EvolutionParameters&) const = default;
};

// Where a run was forked: it was loaded from a save of the run of parentSeed
// after `generation` generations and went on under other parameters.
struct RunFork {
    bool forked = false;
    std::uint32_t parentSeed = 0;
    std::uint32_t generation = 0;
};

// The largest counts, times and stores a run's records can hold: its own
// parameters' (RecordLimitsOf), or by default, as for a forked run whose
// history ran under other parameters, the largest any run may set.
struct RecordLimits {
    std::uint32_t population = MAX_POPULATION;
    std::uint32_t stepsPerGeneration = MAX_STEPS_PER_GENERATION;
    float goalEnergy = MAX_GOAL_ENERGY;
};
RecordLimits RecordLimitsOf(const EvolutionParameters& parameters, const RunFork& fork);

// One row of the table: a whole-number parameter has `whole`, a real one `real`.
struct ParameterInfo {
    const char* name;
    const char* meaning;
    const char* unit;
    std::uint32_t EvolutionParameters::*whole;
    float EvolutionParameters::*real;
    double min, max;
};

std::span<const ParameterInfo> ParameterTable();
// The parameter of that name, whatever its case; null for another name.
const ParameterInfo* FindParameter(const std::string& name);
// For a name FindParameter does not know: the parameter it most likely
// misspells ("popultion", "goal-distance"), or null when none is near.
const ParameterInfo* NearestParameter(const std::string& name);

// The value as text: a whole number, or the shortest decimal that reads back
// as the same float.
std::string ParameterText(const ParameterInfo& info, const EvolutionParameters& parameters);
// "2 ... 4096": the values the parameter takes.
std::string ParameterRangeText(const ParameterInfo& info);
// Reads text as the parameter's value; false with a one-line reason when it
// is not a number of the parameter's kind or lies outside its range (the
// reason leaves the text out: the caller quotes it as it may print it).
bool SetParameter(const ParameterInfo& info, const std::string& text, EvolutionParameters& parameters,
                  std::string& error);
// "population 128, mutation x2": the parameters that differ from the defaults.
std::string ParameterChanges(const EvolutionParameters& parameters);
// The mutation rates of a birth: each chance and strength times `mutation`.
MutationRates BirthMutationRates(const EvolutionParameters& parameters);
