// A creature's identity: the generation it was born to swim in (1 for the
// first population) and its index in that population. Generation 0 means
// unknown: a parent of the first population, or a creature of a run resumed
// from a save that did not record its lineage.
#pragma once

#include <cstdint>
#include <string>

struct CreatureId {
    std::uint32_t generation = 0;
    std::uint32_t index = 0;

    bool Known() const { return generation != 0; }
    bool operator==(const CreatureId&) const = default;
};

// "G.I", as the archive and the genome files write it.
inline std::string CreatureIdText(const CreatureId& id)
{
    return std::to_string(id.generation) + "." + std::to_string(id.index);
}

// An ancestor as the archive recorded it: its id and, if it finished, its finish time.
struct AncestorRecord {
    CreatureId id;
    bool finished = false;
    float finishTime = 0.0f;
};
