#include "app/Archive.h"

#if SWIMLAB_ARCHIVE

#include "app/SaveFile.h"
#include "engine/services/Version.h"
#include "platform/InputFeed.h"
#include "world/RecordText.h"
#include "world/StatisticsRecords.h"
#include "world/World.h"

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <type_traits>

namespace {

constexpr std::size_t MAX_KEYFRAME_BYTES = 4u << 20; // a save is about 330 KB
const std::string GENERATION_RECORD = "generationStatistics ";

constexpr const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS run (seed INTEGER NOT NULL, generations INTEGER NOT NULL, program TEXT NOT NULL,"
    " parameters TEXT NOT NULL, started TEXT NOT NULL, fork_seed INTEGER, fork_generation INTEGER,"
    " parent_parameters TEXT, planted TEXT);"
    "CREATE TABLE IF NOT EXISTS generation (generation INTEGER PRIMARY KEY, steps INTEGER, end_step INTEGER,"
    " finished INTEGER, dead INTEGER, best_time REAL, median_time REAL, worst_time REAL, parents INTEGER,"
    " mean_fins REAL, mean_size REAL, mean_weight REAL, mean_fin_power REAL, mean_energy REAL,"
    " mean_firings_per_step REAL);"
    "CREATE TABLE IF NOT EXISTS creature (id TEXT NOT NULL, generation INTEGER NOT NULL, idx INTEGER NOT NULL,"
    " parent_a TEXT, parent_b TEXT, rank INTEGER NOT NULL, finished INTEGER NOT NULL, finish_time REAL,"
    " energy REAL NOT NULL, size REAL NOT NULL, weight REAL NOT NULL, red REAL NOT NULL, green REAL NOT NULL,"
    " blue REAL NOT NULL, fins INTEGER NOT NULL, fin_firings INTEGER NOT NULL, PRIMARY KEY (generation, idx))"
    " WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS fin (creature TEXT NOT NULL, generation INTEGER NOT NULL, idx INTEGER NOT NULL,"
    " angle REAL NOT NULL, power REAL NOT NULL, fire_count INTEGER NOT NULL, PRIMARY KEY (generation, creature, idx))"
    " WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS keyframe (generation INTEGER PRIMARY KEY, save BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS outside_change (generation INTEGER NOT NULL, seq INTEGER NOT NULL,"
    " frame INTEGER NOT NULL, kind INTEGER NOT NULL, creature INTEGER, held INTEGER, x REAL, y REAL, z REAL,"
    " render_frequency INTEGER, draw_flag INTEGER, PRIMARY KEY (generation, seq)) WITHOUT ROWID;";

// One prepared statement, finalised when it goes.
class CStatement {
public:
    CStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement, nullptr); }
    ~CStatement() { sqlite3_finalize(statement); }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;
    bool Ok() const { return statement != nullptr; }
    void Bind(int i, std::int64_t value) { sqlite3_bind_int64(statement, i, value); }
    void Bind(int i, double value) { sqlite3_bind_double(statement, i, value); }
    void Bind(int i, float value) { sqlite3_bind_double(statement, i, static_cast<double>(value)); }
    void Bind(int i, const std::string& text) { sqlite3_bind_text(statement, i, text.c_str(), -1, SQLITE_TRANSIENT); }
    void BindNull(int i) { sqlite3_bind_null(statement, i); }
    void BindBlob(int i, const void* data, int size) { sqlite3_bind_blob(statement, i, data, size, SQLITE_TRANSIENT); }
    // Runs it once and makes it ready for the next binding; false on a fault.
    bool Run()
    {
        const int result = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return result == SQLITE_DONE || result == SQLITE_ROW;
    }
    bool Row() { return sqlite3_step(statement) == SQLITE_ROW; }
    sqlite3_stmt* Handle() const { return statement; }
    std::int64_t Int(int column) { return sqlite3_column_int64(statement, column); }
    double Real(int column) { return sqlite3_column_double(statement, column); }
    const void* Blob(int column) { return sqlite3_column_blob(statement, column); }
    int Bytes(int column) { return sqlite3_column_bytes(statement, column); }

private:
    sqlite3_stmt* statement = nullptr;
};

bool Exec(sqlite3* db, const char* sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

bool Fail(sqlite3* db, std::string& error)
{
    error = sqlite3_errmsg(db);
    return false;
}

// Binds a generation's statistics in the statistics file's column order.
struct CBindColumns {
    CStatement& statement;
    int next = 1;
    void operator()(const Whole&, std::uint32_t value) { statement.Bind(next++, static_cast<std::int64_t>(value)); }
    void operator()(const Real& field, float value)
    {
        if (field.finishTime && value == UNFINISHED_TIME)
            statement.BindNull(next++);
        else
            statement.Bind(next++, value);
    }
};

// An archive opened for reading, closed with its scope.
struct CReadOnlyArchive {
    explicit CReadOnlyArchive(const char* path) : opened(sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr)) {}
    ~CReadOnlyArchive() { sqlite3_close(db); }
    CReadOnlyArchive(const CReadOnlyArchive&) = delete;
    CReadOnlyArchive& operator=(const CReadOnlyArchive&) = delete;

    sqlite3* db = nullptr;
    int opened;
};

} // namespace

bool ArchiveAvailable() { return true; }

CArchive::~CArchive() { sqlite3_close(db); }

std::string KeyframeText(const CWorld& world, std::uint32_t firstHeld);

namespace {

constexpr int WRITER_BUSY_TIMEOUT_MS = 10000; // a reader recovering the log holds the archive this long at most

// What an existing archive says of the run it holds; false with one line
// when it is not an archive. An SQLite file without tables is a new one.
struct CArchivedRun {
    bool holdsRun = false;
    std::int64_t seed = 0;
    std::string parameters;
    bool forked = false;
    std::int64_t forkSeed = 0;
    std::int64_t forkGeneration = 0;
    std::uint32_t first = 0; // the first generation it holds (rows, or else its first keyframe); 0: none
    std::uint32_t last = 0;  // the last ended generation it holds, first − 1 when none
};

std::string Text(CStatement& statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement.Handle(), column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

bool ReadArchivedRun(sqlite3* db, CArchivedRun& out, std::string& error)
{
    CStatement tables(db, "SELECT COUNT(*) FROM sqlite_master");
    if (!tables.Ok() || !tables.Row()) {
        error = "not a swimlab archive (" + std::string(sqlite3_errmsg(db)) + ")";
        return false;
    }
    if (tables.Int(0) == 0)
        return true;
    CStatement run(db, "SELECT seed, parameters, fork_seed, fork_generation, (SELECT COUNT(*) FROM run) FROM run");
    if (!run.Ok() || !run.Row() || run.Int(4) != 1) {
        error = "not a swimlab archive (" + std::string(run.Ok() ? "not one run row" : sqlite3_errmsg(db)) + ")";
        return false;
    }
    CStatement range(db, "SELECT MIN(generation), MAX(generation), (SELECT MIN(generation) FROM keyframe)"
                         " FROM generation");
    if (!range.Ok() || !range.Row()) {
        error = "not a swimlab archive (" + std::string(sqlite3_errmsg(db)) + ")";
        return false;
    }
    out.holdsRun = true;
    out.seed = run.Int(0);
    out.parameters = Text(run, 1);
    out.forked = sqlite3_column_type(run.Handle(), 2) != SQLITE_NULL;
    out.forkSeed = run.Int(2);
    out.forkGeneration = run.Int(3);
    const bool rows = sqlite3_column_type(range.Handle(), 0) != SQLITE_NULL;
    out.first = static_cast<std::uint32_t>(rows ? range.Int(0) : range.Int(2));
    out.last = rows ? static_cast<std::uint32_t>(range.Int(1)) : out.first - (out.first > 0 ? 1 : 0);
    return true;
}

// Why a run may not write into the archive of another, or "" when it continues it.
std::string RefusalOf(const CArchivedRun& archived, const ArchivedRunIdentity& run)
{
    const std::string other = " (give --archive another name: an archive holds one run)";
    const std::string seed = std::to_string(archived.seed);
    if (!run.resumed)
        return "it holds a run already (seed " + seed + "), and this is a new run" + other;
    if (!run.parentParameters.empty() && archived.parameters == run.parentParameters &&
        archived.seed == run.seed)
        return "it holds the run of seed " + seed + " that this run forks, and a fork is a run of its own" + other;
    const bool forkSame = archived.forked == run.fork.forked &&
                          (!archived.forked || (archived.forkSeed == run.fork.parentSeed &&
                                                archived.forkGeneration == run.fork.generation));
    if (archived.seed != run.seed || archived.parameters != run.parameters || !forkSame)
        return "it holds the run of seed " + seed + (archived.forked ? " forked at generation " +
                                                                           std::to_string(archived.forkGeneration)
                                                                     : std::string()) +
               ", which the save (of seed " + std::to_string(run.seed) + ") does not continue" + other;
    // A save at the archive's start continues it too: the generation after it is the first one held.
    if (archived.first != 0 && (run.generation + 1 < archived.first || run.generation > archived.last))
        return "it holds generations " + std::to_string(archived.first) + " ... " + std::to_string(archived.last) +
               " of the run, and the save has ended " + std::to_string(run.generation) +
               ": it continues from none of them" + other;
    return "";
}

// SQLite says only "disk I/O error" of a write the system refused.
bool WriteFailed(sqlite3* db, std::string& error)
{
    if (sqlite3_extended_errcode(db) == SQLITE_IOERR_WRITE)
        error += " (a write failed: no room on the disk, or the file at its size limit)";
    return false;
}

// Runs the statements in one transaction, or none of them.
template <typename Body>
bool Transaction(sqlite3* db, std::string& error, Body body)
{
    if (!Exec(db, "BEGIN IMMEDIATE;", error))
        return WriteFailed(db, error);
    if (body() && Exec(db, "COMMIT;", error))
        return true;
    WriteFailed(db, error);
    std::string ignored;
    Exec(db, "ROLLBACK;", ignored);
    return false;
}

// The keyframe's text compressed; false when there was no memory for it.
bool PackKeyframe(const std::string& text, std::vector<Bytef>& packed)
{
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    packed.resize(size);
    if (text.empty() || compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                                  static_cast<uLong>(text.size()), Z_BEST_SPEED) != Z_OK)
        return false;
    packed.resize(size);
    return true;
}

} // namespace

bool CArchive::Open(const char* archivePath, const ArchivedRunIdentity& identity, std::string& error)
{
    path = archivePath;
    run = identity;
    bool held = false;
    if (!lock.TryLock(path + ARCHIVE_LOCK_SUFFIX, held, error)) {
        if (held)
            error = "another run is writing it";
        return false;
    }
    std::error_code code;
    const auto status = std::filesystem::status(path, code);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = "it is not a regular file";
        return false;
    }
    // A new archive is made at once, so that one that cannot be is told before the run.
    const bool made = !std::filesystem::exists(status);
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | (made ? SQLITE_OPEN_CREATE : 0), nullptr) !=
        SQLITE_OK)
        return Fail(db, error);
    sqlite3_busy_timeout(db, WRITER_BUSY_TIMEOUT_MS);
    CArchivedRun archived;
    if (!made && !ReadArchivedRun(db, archived, error))
        return false;
    if (archived.holdsRun) {
        error = RefusalOf(archived, run);
        if (!error.empty())
            return false;
        continued = true;
        first = archived.first;
    }
    // The log survives a killed run: every committed generation is in the file or its log.
    if (Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error))
        return true;
    WriteFailed(db, error);
    if (made) { // what could not be made is not left behind
        sqlite3_close(db);
        db = nullptr;
        std::filesystem::remove(path, code);
    }
    return false;
}

bool CArchive::Begin(const CWorld& world, std::string& error)
{
    written = world.generation;
    // A run that starts during a generation has no keyframe of its start: its archive begins with the next.
    const bool atStart = !world.playMode && world.step == 0;
    if (first == 0)
        first = written + (atStart || world.playMode ? 1 : 2);
    if (!atStart && !world.playMode && first == written + 2)
        keyframeAt = first; // once the generation under way has ended
    if (!atStart && written + 1 < first)
        written = first - 1; // the generation under way is not recorded
    std::vector<Bytef> packed;
    bool keyframe = false;
    if (atStart) {
        CStatement earlier(db, "SELECT 1 FROM keyframe WHERE generation <= ?");
        earlier.Bind(1, static_cast<std::int64_t>(world.generation + 1));
        keyframe = !continued || world.generation % KEYFRAME_INTERVAL == 0 || !earlier.Row();
        if (keyframe && !PackKeyframe(KeyframeText(world, first), packed)) {
            error = "no memory to compress the keyframe";
            return false;
        }
    }
    return Transaction(db, error, [&] {
        if (!Exec(db, SCHEMA, error))
            return false;
        if (continued) {
            const std::string keep = std::to_string(world.generation);
            // Keyframes are of generation starts: the next one the world reaches is kept only when it has it.
            const std::string drop = "DELETE FROM generation WHERE generation > " + keep +
                                     "; DELETE FROM creature WHERE generation > " + keep +
                                     "; DELETE FROM fin WHERE generation > " + keep +
                                     "; DELETE FROM outside_change WHERE generation > " + keep +
                                     "; DELETE FROM keyframe WHERE generation > " +
                                     std::to_string(world.generation + 1) + ";";
            if (!Exec(db, drop.c_str(), error))
                return false;
        } else {
            CStatement row(db, "INSERT INTO run VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
            char started[32] = "";
            const std::time_t now = std::time(nullptr);
            std::strftime(started, sizeof started, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
            row.Bind(1, static_cast<std::int64_t>(world.startSeed));
            row.Bind(2, static_cast<std::int64_t>(world.unattendedGenerations));
            row.Bind(3, std::string(PROGRAM_VERSION));
            row.Bind(4, run.parameters);
            row.Bind(5, std::string(started));
            if (world.fork.forked) {
                row.Bind(6, static_cast<std::int64_t>(world.fork.parentSeed));
                row.Bind(7, static_cast<std::int64_t>(world.fork.generation));
            } else {
                row.BindNull(6);
                row.BindNull(7);
            }
            for (const auto& [column, text] : {std::pair{8, &run.parentParameters}, std::pair{9, &run.planted}}) {
                if (text->empty())
                    row.BindNull(column);
                else
                    row.Bind(column, *text);
            }
            if (!row.Run())
                return Fail(db, error);
        }
        return !keyframe || StoreKeyframe(world.generation + 1, packed, error);
    });
}

bool CArchive::AfterStep(const CWorld& world, std::string& error)
{
    while (written < world.generation) {
        if (!Transaction(db, error, [&] { return WriteGeneration(world, error); }))
            return false;
        written += 1;
        if (world.generation == written && !world.playMode && written % KEYFRAME_INTERVAL == 0)
            keyframeAt = written + 1;
    }
    return true;
}

bool CArchive::AfterTurn(const CWorld& world, std::string& error)
{
    if (keyframeAt == 0 || world.generation + 1 != keyframeAt || world.step != 0 || world.playMode)
        return true;
    keyframeAt = 0;
    return WriteKeyframe(world, error);
}

bool CArchive::WriteGeneration(const CWorld& world, std::string& error)
{
    const std::uint32_t g = written + 1;
    CStatement row(db, "INSERT INTO generation VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    CBindColumns columns{row};
    GenerationStatisticsFields(columns, world.statistics.generations[g - 1], RecordLimits{});
    if (!row.Run())
        return Fail(db, error);
    // The creatures of the generation that just ended; a run that ended several at once (none does) keeps the last.
    if (world.generation == g) {
        CStatement creature(db, "INSERT INTO creature VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        CStatement fin(db, "INSERT INTO fin VALUES (?, ?, ?, ?, ?, ?)");
        for (std::size_t rank = 0; rank < world.lastRanked.size(); ++rank) {
            const CCreature& c = world.lastRanked[rank];
            const std::string id = CreatureIdText(c.id);
            std::int64_t firings = 0;
            for (const CFin& f : c.members)
                firings += f.fireCount;
            creature.Bind(1, id);
            creature.Bind(2, static_cast<std::int64_t>(g));
            creature.Bind(3, static_cast<std::int64_t>(c.id.index));
            for (int p = 0; p < 2; ++p) {
                if (c.parents[p].Known())
                    creature.Bind(4 + p, CreatureIdText(c.parents[p]));
                else
                    creature.BindNull(4 + p);
            }
            creature.Bind(6, static_cast<std::int64_t>(rank + 1));
            creature.Bind(7, static_cast<std::int64_t>(c.finished));
            if (c.finished)
                creature.Bind(8, c.finishTime);
            else
                creature.BindNull(8);
            creature.Bind(9, c.energy);
            creature.Bind(10, c.size);
            creature.Bind(11, c.weight);
            for (int channel = 0; channel < 3; ++channel)
                creature.Bind(12 + channel, c.colour[channel]);
            creature.Bind(15, static_cast<std::int64_t>(c.members.size()));
            creature.Bind(16, firings);
            if (!creature.Run())
                return Fail(db, error);
            for (std::size_t m = 0; m < c.members.size(); ++m) {
                fin.Bind(1, id);
                fin.Bind(2, static_cast<std::int64_t>(g));
                fin.Bind(3, static_cast<std::int64_t>(m));
                fin.Bind(4, c.members[m].angle);
                fin.Bind(5, c.members[m].power);
                fin.Bind(6, static_cast<std::int64_t>(c.members[m].fireCount));
                if (!fin.Run())
                    return Fail(db, error);
            }
        }
    }
    CStatement change(db, "INSERT INTO outside_change VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    std::int64_t seq = 0;
    for (const OutsideChange& c : world.outsideChanges) {
        if (c.generation != g)
            continue;
        change.Bind(1, static_cast<std::int64_t>(g));
        change.Bind(2, seq++);
        change.Bind(3, static_cast<std::int64_t>(c.frame));
        change.Bind(4, static_cast<std::int64_t>(c.kind));
        change.Bind(5, static_cast<std::int64_t>(c.index));
        change.Bind(6, static_cast<std::int64_t>(c.held));
        change.Bind(7, c.position.x);
        change.Bind(8, c.position.y);
        change.Bind(9, c.position.z);
        change.Bind(10, static_cast<std::int64_t>(c.renderFrequency));
        change.Bind(11, static_cast<std::int64_t>(c.drawFlag));
        if (!change.Run())
            return Fail(db, error);
    }
    return true;
}

// The save without the generationStatistics lines of the generations the
// archive's table holds (from its first on): the table has them, and a
// keyframe of its own would grow with the run. Those of a history before the
// archive's first generation (a fork's or a resumed run's) stay.
std::string KeyframeText(const CWorld& world, std::uint32_t firstHeld)
{
    const std::string save = SaveText(world, nullptr, InputFeed{}, 0);
    std::string text;
    text.reserve(save.size());
    std::uint32_t generation = 0; // of the next generationStatistics line, which come in order
    for (std::size_t at = 0; at < save.size();) {
        const std::size_t end = std::min(save.find('\n', at), save.size() - 1) + 1;
        const bool statistics = save.compare(at, GENERATION_RECORD.size(), GENERATION_RECORD) == 0;
        if (statistics)
            generation += 1;
        if (!statistics || generation < firstHeld)
            text.append(save, at, end - at);
        at = end;
    }
    return text;
}

// The keyframe's text with the generationStatistics lines of the generations
// before it put back from the generation table.
bool CompleteKeyframe(sqlite3* db, std::string& text, std::string& error)
{
    CStatement rows(db, "SELECT * FROM generation ORDER BY generation");
    if (!rows.Ok())
        return Fail(db, error);
    std::FILE* out = std::tmpfile();
    if (!out) {
        error = "no room for the keyframe";
        return false;
    }
    CRecordWriter w(out);
    const std::size_t statistics = text.find("\nstatistics ");
    const std::size_t count = statistics == std::string::npos ? 0 : std::stoul(text.substr(statistics + 12));
    for (std::size_t i = 0; i < count && rows.Row(); ++i) {
        GenerationStatistics g;
        int column = 0;
        auto read = [&](const auto& field, auto& value) {
            using T = std::remove_reference_t<decltype(value)>;
            if constexpr (std::is_same_v<T, float>)
                value = sqlite3_column_type(rows.Handle(), column) == SQLITE_NULL
                            ? UNFINISHED_TIME
                            : static_cast<float>(rows.Real(column));
            else
                value = static_cast<T>(rows.Int(column));
            (void)field;
            ++column;
        };
        GenerationStatisticsFields(read, g, RecordLimits{});
        w(Begin{"generationStatistics"});
        w(Index{"generationStatistics"}, i);
        GenerationStatisticsFields(w, g, RecordLimits{});
        w.LineEnd();
    }
    const long size = std::ftell(out);
    std::string lines(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    std::rewind(out);
    lines.resize(std::fread(lines.data(), 1, lines.size(), out));
    std::fclose(out);
    if (statistics != std::string::npos)
        text.insert(text.find('\n', statistics + 1) + 1, lines);
    return true;
}

bool CArchive::WriteKeyframe(const CWorld& world, std::string& error)
{
    std::vector<Bytef> packed;
    if (!PackKeyframe(KeyframeText(world, first), packed)) {
        error = "no memory to compress the keyframe";
        return false;
    }
    return Transaction(db, error, [&] { return StoreKeyframe(world.generation + 1, packed, error); });
}

bool CArchive::StoreKeyframe(std::uint32_t generation, const std::vector<unsigned char>& packed, std::string& error)
{
    CStatement keyframe(db, "INSERT OR REPLACE INTO keyframe VALUES (?, ?)");
    keyframe.Bind(1, static_cast<std::int64_t>(generation));
    keyframe.BindBlob(2, packed.data(), static_cast<int>(packed.size()));
    return keyframe.Run() || Fail(db, error);
}

bool ReadReplayStart(const char* path, std::uint32_t generation, ReplayStart& out, std::string& error)
{
    const CReadOnlyArchive archive(path);
    sqlite3* db = archive.db;
    if (archive.opened != SQLITE_OK)
        return Fail(db, error);
    CStatement count(db, "SELECT COUNT(*) FROM generation");
    if (!count.Ok()) {
        error = "not a swimlab archive (" + std::string(sqlite3_errmsg(db)) + ")";
        return false;
    }
    out.generations = count.Row() ? static_cast<std::uint32_t>(count.Int(0)) : 0;
    if (generation < 1 || generation > out.generations) {
        error = "generation " + std::to_string(generation) + " is not in the archive (it holds " +
                (out.generations == 0 ? std::string("none") : "1 ... " + std::to_string(out.generations)) + ")";
        return false;
    }
    CStatement creatures(db, "SELECT COUNT(*) FROM creature WHERE generation = ?");
    if (!creatures.Ok())
        return Fail(db, error);
    creatures.Bind(1, static_cast<std::int64_t>(generation));
    out.population = creatures.Row() ? static_cast<std::uint32_t>(creatures.Int(0)) : 0;
    CStatement keyframe(db, "SELECT generation, save FROM keyframe WHERE generation <= ? ORDER BY generation DESC LIMIT 1");
    if (!keyframe.Ok())
        return Fail(db, error);
    keyframe.Bind(1, static_cast<std::int64_t>(generation));
    if (!keyframe.Row()) {
        error = "the archive holds no keyframe at or before generation " + std::to_string(generation);
        return false;
    }
    out.keyframeGeneration = static_cast<std::uint32_t>(keyframe.Int(0));
    std::string text(MAX_KEYFRAME_BYTES, '\0');
    uLongf size = static_cast<uLongf>(text.size());
    if (uncompress(reinterpret_cast<Bytef*>(text.data()), &size, static_cast<const Bytef*>(keyframe.Blob(1)),
                   static_cast<uLong>(keyframe.Bytes(1))) != Z_OK) {
        error = "the keyframe of generation " + std::to_string(out.keyframeGeneration) + " is damaged";
        return false;
    }
    text.resize(size);
    std::string why;
    if (!CompleteKeyframe(db, text, error))
        return false;
    if (!ParseSave(text, out.keyframe, why)) {
        error = "the keyframe of generation " + std::to_string(out.keyframeGeneration) + ": " + why;
        return false;
    }
    CStatement changes(db, "SELECT frame, kind, creature, held, x, y, z, render_frequency, draw_flag, generation"
                           " FROM outside_change WHERE generation >= ? AND generation <= ? ORDER BY generation, seq");
    if (!changes.Ok())
        return Fail(db, error);
    changes.Bind(1, static_cast<std::int64_t>(out.keyframeGeneration));
    changes.Bind(2, static_cast<std::int64_t>(generation));
    while (changes.Row()) {
        OutsideChange c;
        c.frame = static_cast<std::uint32_t>(changes.Int(0));
        c.kind = changes.Int(1) == 0 ? OutsideChange::Kind::DRAG : OutsideChange::Kind::RENDER_FREQUENCY;
        c.index = static_cast<std::int32_t>(changes.Int(2));
        c.held = changes.Int(3) != 0;
        c.position = D3DXVECTOR3{static_cast<float>(changes.Real(4)), static_cast<float>(changes.Real(5)),
                                 static_cast<float>(changes.Real(6))};
        c.renderFrequency = static_cast<std::uint32_t>(changes.Int(7));
        c.drawFlag = changes.Int(8) != 0;
        c.generation = static_cast<std::uint32_t>(changes.Int(9));
        out.changes.push_back(c);
    }
    return true;
}

bool ReadArchivedGenome(const char* path, const CreatureId& id, CCreature& out, std::string& error)
{
    const CReadOnlyArchive archive(path);
    sqlite3* db = archive.db;
    if (archive.opened != SQLITE_OK)
        return Fail(db, error);
    CStatement creature(db, "SELECT red, green, blue, size FROM creature WHERE id = ?");
    CStatement fins(db, "SELECT angle, power FROM fin WHERE creature = ? ORDER BY idx");
    if (!creature.Ok() || !fins.Ok()) {
        error = "not a swimlab archive (" + std::string(sqlite3_errmsg(db)) + ")";
        return false;
    }
    creature.Bind(1, CreatureIdText(id));
    if (!creature.Row()) {
        error = "no creature " + CreatureIdText(id) + " in the archive";
        return false;
    }
    CCreature c;
    for (int channel = 0; channel < 3; ++channel)
        c.colour[channel] = static_cast<float>(creature.Real(channel));
    c.SetSize(static_cast<float>(creature.Real(3)));
    fins.Bind(1, CreatureIdText(id));
    while (fins.Row()) {
        CFin fin;
        fin.SetAngle(static_cast<float>(fins.Real(0)));
        fin.SetPower(static_cast<float>(fins.Real(1)));
        c.AddMember(fin);
    }
    c.UpdateWeight();
    c.id = id;
    out = c;
    return true;
}

bool ReadAncestors(const char* path, const CreatureId& id, std::vector<AncestorRecord>& out, std::string& error)
{
    const CReadOnlyArchive archive(path);
    sqlite3* db = archive.db;
    if (archive.opened != SQLITE_OK)
        return Fail(db, error);
    CStatement parent(db, "SELECT parent_a FROM creature WHERE id = ?");
    CStatement row(db, "SELECT generation, idx, finished, finish_time FROM creature WHERE id = ?");
    if (!parent.Ok() || !row.Ok())
        return Fail(db, error);
    out.clear();
    for (std::string next = CreatureIdText(id); !next.empty();) {
        row.Bind(1, next);
        if (!row.Row())
            return true;
        AncestorRecord a;
        a.id = CreatureId{static_cast<std::uint32_t>(row.Int(0)), static_cast<std::uint32_t>(row.Int(1))};
        a.finished = row.Int(2) != 0;
        a.finishTime = static_cast<float>(row.Real(3));
        sqlite3_reset(row.Handle());
        out.push_back(a);
        parent.Bind(1, next);
        const unsigned char* text = parent.Row() ? sqlite3_column_text(parent.Handle(), 0) : nullptr;
        next = text ? reinterpret_cast<const char*>(text) : "";
        sqlite3_reset(parent.Handle());
    }
    return true;
}

#else

bool ArchiveAvailable() { return false; }

CArchive::~CArchive() = default;

bool CArchive::Open(const char*, const ArchivedRunIdentity&, std::string& error)
{
    error = "this build has no SQLite: it cannot write an archive";
    return false;
}

bool CArchive::Begin(const CWorld&, std::string&) { return false; }

bool CArchive::AfterStep(const CWorld&, std::string&) { return false; }

bool CArchive::AfterTurn(const CWorld&, std::string&) { return false; }

bool ReadReplayStart(const char*, std::uint32_t, ReplayStart&, std::string& error)
{
    error = "this build has no SQLite: it cannot read an archive";
    return false;
}

bool ReadArchivedGenome(const char*, const CreatureId&, CCreature&, std::string& error)
{
    error = "this build has no SQLite: it cannot read an archive";
    return false;
}

bool ReadAncestors(const char*, const CreatureId&, std::vector<AncestorRecord>&, std::string& error)
{
    error = "this build has no SQLite: it cannot read an archive";
    return false;
}

#endif
