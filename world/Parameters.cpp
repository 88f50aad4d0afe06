#include "world/Parameters.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using P = EvolutionParameters;

// A name this close to a parameter's is taken for a misspelling of it.
constexpr std::size_t MAX_NEAR_MISS_EDITS = 2;

// Bounds: the goal list has room for GOAL_LIST_RESERVE goals; a creature holds at most
// MAX_ENERGY.
const ParameterInfo TABLE[] = {
    {"population", "creatures in every generation", "creatures", &P::population, nullptr, MIN_POPULATION,
     MAX_POPULATION},
    {"steps", "steps a generation runs at most", "steps", &P::stepsPerGeneration, nullptr, 1,
     MAX_STEPS_PER_GENERATION},
    {"goals", "goals a generation swims to, one after the other", "goals", &P::goalsPerGeneration, nullptr, 1,
     static_cast<double>(GOAL_LIST_RESERVE)},
    {"goal_distance", "distance of a generation's goals from the centre", "tank units", nullptr, &P::goalDistance,
     0.0, 0.5},
    {"goal_energy", "energy every goal holds for the creatures to eat", "energy", nullptr, &P::goalEnergy, 0.0,
     MAX_GOAL_ENERGY},
    {"parent_share", "share of the ranking the parents come from (its finishers)", "fraction", nullptr,
     &P::parentShare, 0.0, 1.0},
    {"fin_mutation", "chance that a fin gets a new power or angle at birth", "probability", nullptr,
     &P::finMutation, 0.0, 1.0},
    {"creature_mutation", "chance of a birth's change of colour, size or fin count", "probability", nullptr,
     &P::creatureMutation, 0.0, 1.0},
    {"size_mutation", "largest size change of a mutation, either way", "size", nullptr, &P::sizeMutation, 0.0,
     static_cast<double>(MAX_SIZE)},
    {"mutation", "factor on every mutation's chance and strength", "factor", nullptr, &P::mutation, 0.0, 100.0},
    {"start_energy", "energy a creature starts a generation with", "energy", nullptr, &P::startEnergy, 0.0,
     static_cast<double>(MAX_ENERGY)},
};

// Whole values as whole numbers (100000, not 1e+05), others in the fewest
// digits that read back to the same float. The browser build's C++ library
// has no floating-point to_chars and from_chars, so the C functions do it.
std::string Shortest(double value, bool whole)
{
    char text[32];
    const bool integral = whole || (value == std::floor(value) && std::fabs(value) < 1.0e9);
    if (integral)
        return std::string(text, std::to_chars(text, text + sizeof text, static_cast<long long>(value)).ptr);
    const float single = static_cast<float>(value);
    for (int digits = 1;; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(single));
        if (digits >= 9 || std::strtof(text, nullptr) == single)
            return text;
    }
}

// Names ignore case (ASCII): the table's are lower case.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Insertions, deletions, replacements and swaps of two neighbours that turn
// a into b (the optimal string alignment distance).
std::size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

} // namespace

std::string ParameterRangeText(const ParameterInfo& info)
{
    const bool whole = info.whole != nullptr;
    return Shortest(info.min, whole) + " ... " + Shortest(info.max, whole);
}

RecordLimits RecordLimitsOf(const EvolutionParameters& parameters, const RunFork& fork)
{
    if (fork.forked)
        return RecordLimits{};
    return RecordLimits{parameters.population, parameters.stepsPerGeneration, parameters.goalEnergy};
}

std::span<const ParameterInfo> ParameterTable() { return TABLE; }

const ParameterInfo* FindParameter(const std::string& name)
{
    for (const ParameterInfo& info : TABLE)
        if (Lower(name) == info.name)
            return &info;
    return nullptr;
}

const ParameterInfo* NearestParameter(const std::string& name)
{
    const ParameterInfo* nearest = nullptr;
    std::size_t best = 0;
    for (const ParameterInfo& info : TABLE) {
        const std::string known = info.name;
        // Lengths further apart than the edits allowed need no table (and a huge name none at all).
        if (name.size() > known.size() + MAX_NEAR_MISS_EDITS || known.size() > name.size() + MAX_NEAR_MISS_EDITS)
            continue;
        const std::size_t distance = EditDistance(Lower(name), known);
        // Two edits at most, and no more than a third of the name: "stp" is not "steps".
        if (distance <= MAX_NEAR_MISS_EDITS && distance * 3 <= known.size() && (!nearest || distance < best)) {
            nearest = &info;
            best = distance;
        }
    }
    return nearest;
}

std::string ParameterText(const ParameterInfo& info, const EvolutionParameters& parameters)
{
    if (info.whole)
        return std::to_string(parameters.*info.whole);
    return Shortest(static_cast<double>(parameters.*info.real), false);
}

bool SetParameter(const ParameterInfo& info, const std::string& text, EvolutionParameters& parameters,
                  std::string& error)
{
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    if (info.whole) {
        std::uint64_t value = 0;
        const std::from_chars_result r = std::from_chars(begin, end, value);
        if (text.empty() || r.ptr != end || r.ec != std::errc{} || value < info.min || value > info.max) {
            error = std::string(info.name) + " wants a whole number in " + ParameterRangeText(info);
            return false;
        }
        parameters.*info.whole = static_cast<std::uint32_t>(value);
        return true;
    }
    // Decimal only, as from_chars reads it: no sign '+', no space, no hex float.
    const bool decimal =
        !text.empty() && text[0] != '+' && text.find_first_not_of("0123456789+-.eE") == std::string::npos;
    errno = 0;
    char* stop = nullptr;
    const float value = decimal ? std::strtof(begin, &stop) : 0.0f;
    if (!decimal || stop != end || errno == ERANGE || !std::isfinite(value) || value < info.min ||
        value > info.max) {
        error = std::string(info.name) + " wants a number in " + ParameterRangeText(info);
        return false;
    }
    parameters.*info.real = value;
    return true;
}

std::string ParameterChanges(const EvolutionParameters& parameters)
{
    const EvolutionParameters defaults;
    std::string changes;
    for (const ParameterInfo& info : TABLE) {
        const std::string value = ParameterText(info, parameters);
        if (value == ParameterText(info, defaults))
            continue;
        if (!changes.empty())
            changes += ", ";
        changes += std::string(info.name) + (info.real == &P::mutation ? " x" : " ") + value;
    }
    return changes;
}

MutationRates BirthMutationRates(const EvolutionParameters& parameters)
{
    const float factor = parameters.mutation;
    return MutationRates{parameters.finMutation * factor, parameters.creatureMutation * factor,
                         parameters.sizeMutation * factor};
}
