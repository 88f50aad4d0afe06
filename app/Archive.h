// The run's archive (--archive FILE.sqlite): an SQLite database of every
// ended generation (its statistics, its creatures and their fins), a
// compressed save of the world at the start of every KEYFRAME_INTERVAL-th
// generation and the outside changes of breeding, from which a replay
// (--replay) rebuilds the start of any generation. app/ArchiveSchema.sql
// holds the tables, README.md ("Archive") describes them. Builds without
// SQLite (Windows, the browser) have no archive: ArchiveAvailable() is false
// and every operation fails.
#pragma once

#include "app/SaveState.h"
#include "platform/FileLock.h"
#include "world/Parameters.h"

#include <cstdint>
#include <string>
#include <vector>

class CWorld;
struct sqlite3;

// Generations from one keyframe to the next; a replay's start runs at most
// one less from its keyframe.
constexpr std::uint32_t KEYFRAME_INTERVAL = 8;

bool ArchiveAvailable();

// The files kept next to an archive FILE, named FILE and the suffix: SQLite's
// write-ahead log and its index, and the lock its writer holds.
constexpr const char* ARCHIVE_LOCK_SUFFIX = "-lock";
constexpr const char* ARCHIVE_SIDE_SUFFIXES[] = {"-wal", "-shm", ARCHIVE_LOCK_SUFFIX};

// Who a run is, as an archive's run row records it, and where it starts.
struct ArchivedRunIdentity {
    std::uint32_t seed = 0;
    std::string parameters; // as ExperimentText writes them
    RunFork fork;
    std::string parentParameters; // a fork made as this run starts: its parent's parameters; empty otherwise
    std::string planted;          // the --plant genome's file text; empty without
    bool resumed = false;         // from a save (--load)
    std::uint32_t generation = 0; // generations ended at the start (the save's)
};

// Writes the run's archive. An archive holds one run: a run writes into an
// existing one only when it continues the run it holds.
class CArchive {
public:
    CArchive() = default;
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    // Before the world is built: takes the writer's lock and checks that the
    // run may write there (a new archive, or the run it holds continued from
    // a generation it holds). Nothing of the archive is written. False with
    // one line in error.
    bool Open(const char* path, const ArchivedRunIdentity& run, std::string& error);
    // Once the world is in place, in one transaction: the tables, the run
    // row (a new archive), the rows of generations the world has not ended
    // dropped (a continued one, which the run writes again), and the
    // keyframe of the start the world is at when it is due. False with one line.
    bool Begin(const CWorld& world, std::string& error);
    // After every step: the generations that ended since, one transaction each.
    bool AfterStep(const CWorld& world, std::string& error);
    // After every turn (its frame drawn): the keyframe of a generation start
    // reached in it, from the state a save of that moment holds.
    bool AfterTurn(const CWorld& world, std::string& error);

private:
    bool WriteGeneration(const CWorld& world, std::string& error);
    bool WriteKeyframe(const CWorld& world, std::string& error);
    bool StoreKeyframe(std::uint32_t generation, const std::vector<unsigned char>& packed, std::string& error);

    std::string path;
    CFileLock lock;
    ArchivedRunIdentity run;
    bool continued = false;      // the archive holds the run already
    std::uint32_t first = 0;     // the first generation it holds rows of (0: the run's start decides)
    sqlite3* db = nullptr;
    std::uint32_t written = 0;   // ended generations the archive holds
    std::uint32_t keyframeAt = 0; // the generation whose start's keyframe is due (0: none)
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
