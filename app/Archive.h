// The run's archive (--archive FILE.sqlite): an SQLite database of every
// ended generation (its statistics, its creatures and their fins), a
// compressed save of the world at the start of every KEYFRAME_INTERVAL-th
// generation and the outside changes of breeding, from which a replay
// (--replay) rebuilds the start of any generation. README.md, "Archive",
// describes the tables. Builds without SQLite (Windows, the browser) have no
// archive: ArchiveAvailable() is false and every operation fails.
#pragma once

#include "app/SaveState.h"

#include <cstdint>
#include <string>
#include <vector>

class CWorld;
struct sqlite3;

// Generations from one keyframe to the next; a replay's start runs at most
// one less from its keyframe.
constexpr std::uint32_t KEYFRAME_INTERVAL = 8;

bool ArchiveAvailable();

class CArchive {
public:
    CArchive() = default;
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    // Creates the archive, or goes on with the one a resumed run wrote: rows
    // of generations the world has not ended yet are dropped (the run writes
    // them again). False with one line in error.
    bool Open(const char* path, const CWorld& world, const std::string& parameters, std::string& error);
    // After every turn: the generations that ended since, one transaction each.
    bool AfterStep(const CWorld& world, std::string& error);

private:
    bool WriteGeneration(const CWorld& world, std::string& error);
    bool WriteKeyframe(const CWorld& world, std::string& error);

    sqlite3* db = nullptr;
    std::uint32_t written = 0; // ended generations the archive holds
};

// What a replay of a generation starts from: the keyframe at or before it and
// the outside changes from the keyframe's generation to the replayed one.
struct ReplayStart {
    SaveState keyframe;
    std::uint32_t keyframeGeneration = 0;
    std::uint32_t first = 0;       // the generations the archive holds: first ...
    std::uint32_t generations = 0; // ... this one
    std::uint32_t population = 0;  // creatures of the replayed generation
    std::vector<OutsideChange> changes;
};

// False with one line in error: a file that is not an archive, a generation
// it does not hold, a busy archive, and any value the program would not have
// written (the range of generations, the keyframe, the outside changes).
bool ReadReplayStart(const char* path, std::uint32_t generation, ReplayStart& out, std::string& error);
// The genome (colour, size, fins) of the creature of that id; false with one line.
bool ReadArchivedGenome(const char* path, const CreatureId& id, CCreature& out, std::string& error);
// The archived creature of that id and its line of first parents back to the
// first the archive holds; false with one line.
bool ReadAncestors(const char* path, const CreatureId& id, std::vector<AncestorRecord>& out, std::string& error);
// Puts the start of the replayed generation in the world: the keyframe, then
// the generations after it run without drawing. A stop signal ends it early.
void StartReplay(const ReplayStart& start, std::uint32_t generation, CWorld& world);
