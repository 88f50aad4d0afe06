// The archive's readers. An input that is a database file is the archive as
// it stands; any other input is SQL run on a small real archive first (a
// damaged row, a swapped keyframe, a dropped table), which reaches the checks
// behind SQLite's own. Then the start of a replay of a few generations, an
// ancestry and a genome are read; a start the reader accepts is put in a world,
// which must reach its generation, and stepped.
#include "app/Archive.h"
#include "platform/InputFeed.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tests/support/StandaloneWorld.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Ten generations of four creatures, 40 steps each, the render frequency
// changed in generation 2; keyframes 1 and 9.
constexpr const char* BASE_ARCHIVE = "/tests/fuzz/corpus/ArchiveFuzz/base.sqlite";
constexpr char DATABASE_HEADER[] = "SQLite format 3"; // and its terminating 0: the file's first 16 bytes
constexpr int SQL_PROGRESS_PERIOD = 1000;             // virtual machine instructions
constexpr int SQL_PROGRESS_CALLS = 2000;              // then the input's SQL is stopped
constexpr int SQL_LENGTH_LIMIT = 1 << 20;             // bytes of a value
constexpr std::uint32_t REPLAYED[] = {2, 10}; // one from each keyframe
constexpr std::uint64_t REPLAY_BUDGET = 4000000; // creature steps a replay's start may run
constexpr int STEPPED_TURNS = 5;

// No file but the archive is touched.
int DenyAttach(void*, int action, const char*, const char*, const char*, const char*)
{
    return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

void ApplySql(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_set_authorizer(db, DenyAttach, nullptr);
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, SQL_LENGTH_LIMIT);
        int calls = 0;
        sqlite3_progress_handler(
            db, SQL_PROGRESS_PERIOD, [](void* count) -> int { return ++*static_cast<int*>(count) > SQL_PROGRESS_CALLS ? 1 : 0; },
            &calls);
        // Nothing here needs to survive a power cut, and syncs would slow every input.
        sqlite3_exec(db, "PRAGMA synchronous = OFF;", nullptr, nullptr, nullptr);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

void ExpectOneLine(const std::string& error)
{
    if (error.empty())
        __builtin_trap();
    for (const char c : error)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = (FuzzFolder() / "archive.sqlite").string();
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        std::filesystem::remove(path + side, ignored);
    }
    const bool database = size >= sizeof DATABASE_HEADER &&
                          std::string(reinterpret_cast<const char*>(data), sizeof DATABASE_HEADER) ==
                              std::string(DATABASE_HEADER, sizeof DATABASE_HEADER);
    if (database) {
        WriteFuzzFile("archive.sqlite", data, size);
    } else {
        std::filesystem::copy_file(std::string(SWIMLAB_SOURCE_DIR) + BASE_ARCHIVE, path);
        ApplySql(path, std::string(reinterpret_cast<const char*>(data), size));
    }

    std::string error;
    std::vector<AncestorRecord> ancestors;
    if (!ReadAncestors(path.c_str(), CreatureId{10, 0}, ancestors, error))
        ExpectOneLine(error);
    for (std::size_t i = 1; i < ancestors.size(); ++i)
        if (ancestors[i].id.generation >= ancestors[i - 1].id.generation)
            __builtin_trap();
    CCreature genome;
    if (!ReadArchivedGenome(path.c_str(), CreatureId{2, 1}, genome, error))
        ExpectOneLine(error);

    static StandaloneWorld* standalone = new StandaloneWorld(); // the data stays loaded between inputs
    for (const std::uint32_t generation : REPLAYED) {
        ReplayStart start;
        if (!ReadReplayStart(path.c_str(), generation, start, error)) {
            ExpectOneLine(error);
            continue;
        }
        const std::uint64_t run = static_cast<std::uint64_t>(generation - start.keyframeGeneration + 1) *
                                  start.keyframe.parameters.stepsPerGeneration * start.keyframe.creatures.size();
        if (run > REPLAY_BUDGET)
            continue;
        GetInputFeed() = InputFeed{};
        StartReplay(start, generation, *standalone->world);
        if (standalone->world->generation + 1 != generation || standalone->world->playMode)
            __builtin_trap();
        for (int turn = 0; turn < STEPPED_TURNS; ++turn) {
            standalone->input->UpdateAll();
            standalone->world->Step();
        }
    }
    return 0;
}
