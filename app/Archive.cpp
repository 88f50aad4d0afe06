#include "app/Archive.h"

#if SWIMLAB_ARCHIVE

#include "app/ArchiveSchema.h"
#include "app/GenomeFile.h"
#include "app/SaveFile.h"
#include "app/SaveRecords.h"
#include "engine/services/Printable.h"
#include "engine/services/Version.h"
#include "platform/FileIO.h"
#include "platform/InputFeed.h"
#include "platform/MemoryStream.h"
#include "platform/StopSignal.h"
#include "world/RecordText.h"
#include "world/StatisticsRecords.h"
#include "world/World.h"

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::size_t MAX_KEYFRAME_BYTES = 64u << 20; // a save file's own limit (a save is about 330 KB)
const std::string GENERATION_RECORD = "generationStatistics ";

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

// What the schema makes, learnt by running it into an in-memory database: the
// application id and version an archive holds, and its tables.
struct CSchema {
    std::int64_t applicationId = 0;
    std::int64_t version = 0;
    std::vector<std::string> tables; // in the schema's order
};

bool ReadSchema(CSchema& out, std::string& error)
{
    sqlite3* memory = nullptr;
    bool read = sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                    SQLITE_OK &&
                Exec(memory, ARCHIVE_SCHEMA, error);
    if (read) {
        CStatement id(memory, "PRAGMA application_id");
        CStatement version(memory, "PRAGMA user_version");
        CStatement tables(memory, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
        read = id.Ok() && id.Row() && version.Ok() && version.Row() && tables.Ok();
        out.applicationId = read ? id.Int(0) : 0;
        out.version = read ? version.Int(0) : 0;
        while (read && tables.Row())
            out.tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(tables.Handle(), 0)));
    }
    sqlite3_close(memory);
    if (!read)
        error = "no memory for the archive's schema";
    return read;
}

// Counts the schema's tables an archive has; a view of a table's name does
// not count (one could make a read run for ever).
std::string CountTablesSql(const CSchema& schema)
{
    std::string names;
    for (const std::string& table : schema.tables)
        names += (names.empty() ? "'" : ", '") + table + "'";
    return "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN (" + names + ")";
}

// An archive's application id and version are the schema's, or both 0: an
// archive written before they were set, read as it always was. Why not in error.
bool KindReadable(const CSchema& schema, std::int64_t applicationId, std::int64_t version, std::string& error)
{
    if ((applicationId == 0 && version == 0) ||
        (applicationId == schema.applicationId && version == schema.version))
        return true;
    if (applicationId != schema.applicationId)
        error = "it is not a Swimlab archive (application id " + std::to_string(applicationId) + ")";
    else
        error = "it was written by " + std::string(version > schema.version ? "a newer" : "an older") +
                " Swimlab (archive version " + std::to_string(version) + "; this one reads " +
                std::to_string(schema.version) + ")";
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

// How long a reader waits for a writer's transaction (one generation's rows) to end.
constexpr int READER_BUSY_TIMEOUT = 5000; // milliseconds
// How often a running read looks at the stop signal.
constexpr int READER_PROGRESS_PERIOD = 10000; // SQLite virtual machine instructions

bool Damaged(const std::string& what, std::string& error)
{
    error = "the archive is damaged: " + what;
    return false;
}

// A column whose value is of another type or range than the program writes.
bool DamagedValue(const std::string& what, std::string& error)
{
    return Damaged(what + " is not a value the program writes", error);
}

// A read that failed: a busy archive is no damage.
bool ReadFailed(sqlite3* db, std::string& error)
{
    const int code = sqlite3_errcode(db);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        error = "the archive is busy (another program holds it locked); try again";
    else if (code == SQLITE_INTERRUPT)
        error = "the reading was stopped";
    else
        error = "not a swimlab archive (" + PrintableExcerpt(sqlite3_errmsg(db)) + ")"; // it may quote the file
    return false;
}

// Steps to the next row: row says whether there is one; false with the reason on a fault.
bool NextRow(sqlite3* db, CStatement& statement, bool& row, std::string& error)
{
    const int result = sqlite3_step(statement.Handle());
    row = result == SQLITE_ROW;
    return row || result == SQLITE_DONE || ReadFailed(db, error);
}

// A row's columns read in the order of a record's fields and checked as the
// save's reader checks its words; fault names the first field that is of
// the wrong type or out of its range.
struct CColumnReader {
    sqlite3_stmt* statement;
    int next = 0;
    const char* fault = nullptr;

    bool Integer(const char* name, std::int64_t min, std::int64_t max, std::int64_t& value)
    {
        const int column = next++;
        value = sqlite3_column_int64(statement, column);
        if (fault || (sqlite3_column_type(statement, column) == SQLITE_INTEGER && value >= min && value <= max))
            return !fault;
        fault = name;
        return false;
    }
    template <typename T>
    void operator()(const Whole& field, T& out)
    {
        std::int64_t value = 0;
        const std::uint64_t max = std::min<std::uint64_t>(field.max, static_cast<std::uint64_t>(INT64_MAX));
        if (Integer(field.name, static_cast<std::int64_t>(field.min), static_cast<std::int64_t>(max), value))
            out = static_cast<T>(value);
    }
    template <typename T>
    void operator()(const Signed& field, T& out)
    {
        std::int64_t value = 0;
        if (Integer(field.name, field.min, field.max, value))
            out = static_cast<T>(value);
    }
    template <typename T>
    void operator()(const Flag& field, T& out)
    {
        std::int64_t value = 0;
        if (Integer(field.name, 0, 1, value))
            out = static_cast<T>(value != 0 ? field.on : 0);
    }
    void operator()(const Real& field, float& out)
    {
        const int column = next++;
        const int type = sqlite3_column_type(statement, column);
        if (fault)
            return;
        if (type == SQLITE_NULL && field.finishTime && field.min == UNFINISHED_TIME) {
            out = UNFINISHED_TIME;
            return;
        }
        const float value = static_cast<float>(sqlite3_column_double(statement, column));
        if ((type == SQLITE_FLOAT || type == SQLITE_INTEGER) && std::isfinite(value) && value >= field.min &&
            value <= field.max)
            out = value;
        else
            fault = field.name;
    }
    void operator()(const Word&) {}
};

// A keyframe's text, inflated a piece at a time up to a save's size: a fork
// of a long run keeps the statistics of all its generations in it.
bool Inflate(const void* data, int size, std::string& text)
{
    constexpr std::size_t PIECE_BYTES = 1u << 16;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data)); // inflate only reads it
    stream.avail_in = static_cast<uInt>(size);
    std::vector<Bytef> piece(PIECE_BYTES);
    int result = Z_OK;
    while (result == Z_OK && text.size() <= MAX_KEYFRAME_BYTES) {
        stream.next_out = piece.data();
        stream.avail_out = static_cast<uInt>(piece.size());
        result = inflate(&stream, Z_NO_FLUSH);
        text.append(reinterpret_cast<const char*>(piece.data()), piece.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END && stream.avail_in == 0 && text.size() <= MAX_KEYFRAME_BYTES;
}

// An archive opened for reading, closed with its scope. SQLite opens it for
// writing too, and nothing is written: only a connection that may write can
// recover the log a killed writer left with its index gone; query_only keeps
// every row as it is.
struct CReadOnlyArchive {
    explicit CReadOnlyArchive(const char* path) : path(path) {}
    ~CReadOnlyArchive() { sqlite3_close(db); }
    CReadOnlyArchive(const CReadOnlyArchive&) = delete;
    CReadOnlyArchive& operator=(const CReadOnlyArchive&) = delete;

    // False with one line: no regular file, not an archive, busy past the
    // timeout, a run row that is not the program's.
    bool Open(std::string& error)
    {
        switch (GetFileKind(path)) {
        case FileKind::MISSING: error = "no such file"; return false;
        case FileKind::FOLDER: error = "a folder, not an archive"; return false;
        case FileKind::OTHER: error = "not a regular file"; return false;
        case FileKind::REGULAR: break;
        }
        if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return Fail(db, error);
        sqlite3_busy_timeout(db, READER_BUSY_TIMEOUT);
        // A stop signal ends a long read.
        sqlite3_progress_handler(db, READER_PROGRESS_PERIOD, [](void*) { return StopSignalReceived(); }, nullptr);
        if (!Exec(db, "PRAGMA query_only = 1;", error))
            return ReadFailed(db, error);
        CSchema schema;
        if (!ReadSchema(schema, error))
            return false;
        CStatement kind(db, "SELECT (SELECT * FROM pragma_application_id), (SELECT * FROM pragma_user_version)");
        bool row = false;
        if (!kind.Ok() || !NextRow(db, kind, row, error))
            return ReadFailed(db, error);
        if (!KindReadable(schema, kind.Int(0), kind.Int(1), error))
            return false;
        CStatement tables(db, CountTablesSql(schema).c_str());
        if (!tables.Ok() || !NextRow(db, tables, row, error))
            return ReadFailed(db, error);
        if (tables.Int(0) != static_cast<std::int64_t>(schema.tables.size())) {
            error = "not a swimlab archive (it lacks its tables)";
            return false;
        }
        CStatement run(db, "SELECT seed, generations, (SELECT COUNT(*) FROM run) FROM run");
        if (!run.Ok() || !NextRow(db, run, row, error))
            return ReadFailed(db, error);
        CColumnReader read{run.Handle()};
        read(Whole{"seed", 0, U32_MAX}, seed);
        read(Whole{"generations", 0, MAX_UNATTENDED_GENERATIONS}, generations);
        if (!row || run.Int(2) != 1)
            return Damaged("it holds " + std::to_string(row ? run.Int(2) : 0) + " run rows, not one", error);
        if (read.fault)
            return DamagedValue("the run's " + std::string(read.fault), error);
        return true;
    }
    // The generations it holds, first ... last (0 ... 0: none): in order,
    // without gaps, none past the run's end.
    bool ReadRange(std::string& error)
    {
        CStatement range(db, "SELECT MIN(generation), MAX(generation), COUNT(*) FROM generation");
        bool row = false;
        if (!range.Ok() || !NextRow(db, range, row, error))
            return ReadFailed(db, error);
        if (range.Int(2) == 0)
            return true;
        CColumnReader read{range.Handle()};
        read(Whole{"generation", 1, generations}, first);
        read(Whole{"generation", 1, generations}, last);
        if (read.fault)
            return Damaged("its generation rows are not 1 ... " + std::to_string(generations) +
                               " (the run's generations)",
                           error);
        if (range.Int(2) != static_cast<std::int64_t>(last - first) + 1)
            return Damaged("generations are missing between " + std::to_string(first) + " and " +
                               std::to_string(last),
                           error);
        return true;
    }
    std::string Holds() const
    {
        return last == 0 ? std::string("none") : std::to_string(first) + " ... " + std::to_string(last);
    }

    const char* path;
    sqlite3* db = nullptr;
    std::uint32_t seed = 0, generations = 0; // the run row's
    std::uint32_t first = 0, last = 0;       // ReadRange's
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
    CSchema schema;
    if (!ReadSchema(schema, error))
        return false;
    CStatement tables(db, "SELECT (SELECT COUNT(*) FROM sqlite_master), (SELECT * FROM pragma_application_id),"
                          " (SELECT * FROM pragma_user_version)");
    if (!tables.Ok() || !tables.Row()) {
        error = "not a swimlab archive (" + std::string(sqlite3_errmsg(db)) + ")";
        return false;
    }
    // A file of another program or version is refused even without tables.
    if (!KindReadable(schema, tables.Int(1), tables.Int(2), error))
        return false;
    if (tables.Int(0) == 0)
        return true;
    CStatement run(db, "SELECT seed, parameters, fork_seed, fork_generation, (SELECT COUNT(*) FROM run) FROM run");
    if (!run.Ok() || !run.Row() || run.Int(4) != 1) {
        error = "not a swimlab archive (" + std::string(run.Ok() ? "not one run row" : sqlite3_errmsg(db)) + ")";
        return false;
    }
    CStatement all(db, CountTablesSql(schema).c_str());
    if (!all.Ok() || !all.Row() || all.Int(0) != static_cast<std::int64_t>(schema.tables.size())) {
        error = "not a swimlab archive (it lacks its tables)";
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
            if (!Exec(db, ARCHIVE_SCHEMA, error))
                return false;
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

// The keyframe's text with the generationStatistics lines it leaves out put
// back from the generation table: after its own lines, the rows of the
// generations up to its statistics count. A text without a readable count
// stays as it is, for the save's reader to refuse.
bool CompleteKeyframe(sqlite3* db, std::string& text, std::string& error)
{
    const std::string countWord = "\nstatistics ";
    const std::size_t statistics = text.find(countWord);
    if (statistics == std::string::npos)
        return true;
    std::uint64_t count = 0;
    std::size_t at = statistics + countWord.size();
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && count <= MAX_UNATTENDED_GENERATIONS; ++at)
        count = count * 10 + static_cast<std::uint64_t>(text[at] - '0');
    std::size_t insert = text.find('\n', at);
    if (count > MAX_UNATTENDED_GENERATIONS || insert == std::string::npos)
        return true;
    std::uint64_t own = 0;
    for (insert += 1; text.compare(insert, GENERATION_RECORD.size(), GENERATION_RECORD) == 0; ++own) {
        insert = text.find('\n', insert);
        if (insert == std::string::npos)
            return true;
        insert += 1;
    }
    if (own >= count)
        return true;
    CStatement rows(db, "SELECT * FROM generation WHERE generation > ? ORDER BY generation LIMIT ?");
    if (!rows.Ok())
        return ReadFailed(db, error);
    rows.Bind(1, static_cast<std::int64_t>(own));
    rows.Bind(2, static_cast<std::int64_t>(count - own));
    CMemoryStream memory;
    if (!memory.Stream()) {
        error = "no memory for the keyframe";
        return false;
    }
    CRecordWriter w(memory.Stream());
    for (std::uint64_t g = own + 1; g <= count; ++g) {
        bool row = false;
        if (!NextRow(db, rows, row, error))
            return false;
        GenerationStatistics statisticsRow;
        CColumnReader read{rows.Handle()};
        if (row)
            GenerationStatisticsFields(read, statisticsRow, RecordLimits{});
        if (!row || (!read.fault && statisticsRow.generation != g))
            return Damaged("the keyframe needs generation " + std::to_string(g) + "'s row", error);
        if (read.fault)
            return DamagedValue("generation " + std::to_string(g) + "'s " + read.fault, error);
        w(Begin{"generationStatistics"});
        w(Index{"generationStatistics"}, static_cast<std::size_t>(g - 1));
        GenerationStatisticsFields(w, statisticsRow, RecordLimits{});
        w.LineEnd();
    }
    std::string lines;
    if (!memory.Take(lines)) {
        error = "no memory for the keyframe";
        return false;
    }
    text.insert(insert, lines);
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
    CReadOnlyArchive archive(path);
    if (!archive.Open(error) || !archive.ReadRange(error))
        return false;
    sqlite3* db = archive.db;
    out.first = archive.first;
    out.generations = archive.last;
    if (archive.last == 0 || generation < archive.first || generation > archive.last) {
        error = "generation " + std::to_string(generation) + " is not in the archive (it holds " + archive.Holds() + ")";
        return false;
    }
    const std::string of = "generation " + std::to_string(generation);
    CStatement creatures(db, "SELECT COUNT(*) FROM creature WHERE generation = ?");
    bool row = false;
    if (!creatures.Ok())
        return ReadFailed(db, error);
    creatures.Bind(1, static_cast<std::int64_t>(generation));
    if (!NextRow(db, creatures, row, error))
        return false;
    const std::int64_t population = creatures.Int(0);
    if (population < MIN_POPULATION || population > MAX_POPULATION)
        return Damaged(of + " has " + std::to_string(population) + " creatures", error);
    out.population = static_cast<std::uint32_t>(population);

    // The keyframe: the last one at or before the generation, of a generation the archive holds.
    CStatement keyframe(db, "SELECT generation, save FROM keyframe WHERE generation >= ? AND generation <= ?"
                            " ORDER BY generation DESC LIMIT 1");
    if (!keyframe.Ok())
        return ReadFailed(db, error);
    keyframe.Bind(1, static_cast<std::int64_t>(archive.first));
    keyframe.Bind(2, static_cast<std::int64_t>(generation));
    if (!NextRow(db, keyframe, row, error))
        return false;
    if (!row) {
        error = "the archive holds no keyframe of generations " + std::to_string(archive.first) + " ... " +
                std::to_string(generation);
        return false;
    }
    out.keyframeGeneration = static_cast<std::uint32_t>(keyframe.Int(0));
    const std::string keyframeOf = "the keyframe of generation " + std::to_string(out.keyframeGeneration);
    std::string text;
    if (!Inflate(keyframe.Blob(1), keyframe.Bytes(1), text))
        return Damaged(keyframeOf + " does not decompress", error);
    std::string why;
    if (!CompleteKeyframe(db, text, error))
        return false;
    if (!ParseSave(text, out.keyframe, why))
        return Damaged(keyframeOf + ": " + why, error);
    const SaveState& k = out.keyframe;
    if (k.generation + 1 != out.keyframeGeneration || k.step != 0 || k.playMode != 0)
        return Damaged(keyframeOf + " holds " +
                           (k.playMode != 0 ? std::string("play")
                                            : "generation " + std::to_string(k.generation + 1) + " step " +
                                                  std::to_string(k.step)),
                       error);
    if (k.startSeed != archive.seed)
        return Damaged(keyframeOf + " is of seed " + std::to_string(k.startSeed) + ", the run of seed " +
                           std::to_string(archive.seed),
                       error);
    if (k.unattendedGenerations < generation)
        return Damaged(keyframeOf + " is of a run of " + std::to_string(k.unattendedGenerations) + " generations",
                       error);
    if (out.keyframeGeneration == generation && k.creatures.size() != out.population)
        return Damaged(keyframeOf + " holds " + std::to_string(k.creatures.size()) + " creatures, its row " +
                           std::to_string(out.population),
                       error);

    // Every generation from the keyframe's on: its frames, from the end of the one before.
    const std::uint32_t from = std::max(archive.first, out.keyframeGeneration - 1);
    CStatement ends(db, "SELECT generation, steps, end_step FROM generation WHERE generation >= ? AND generation <= ?"
                        " ORDER BY generation");
    if (!ends.Ok())
        return ReadFailed(db, error);
    ends.Bind(1, static_cast<std::int64_t>(from));
    ends.Bind(2, static_cast<std::int64_t>(generation));
    std::vector<std::uint32_t> starts; // of the generations keyframeGeneration ... generation, and the last's end
    std::uint32_t end = k.frameCounter;
    for (std::uint32_t g = from; g <= generation; ++g) {
        if (!NextRow(db, ends, row, error))
            return false;
        std::uint32_t number = 0, steps = 0, endFrame = 0;
        CColumnReader read{ends.Handle()};
        read(Whole{"generation", g, g}, number);
        read(Whole{"steps", 1, MAX_STEPS_PER_GENERATION}, steps);
        read(Whole{"end_step", 0, U32_MAX}, endFrame);
        if (!row)
            return Damaged("generation " + std::to_string(g) + " has no row", error);
        if (read.fault)
            return DamagedValue("generation " + std::to_string(g) + "'s " + read.fault, error);
        if (g < out.keyframeGeneration) {
            if (endFrame != k.frameCounter)
                return Damaged(keyframeOf + " starts at frame " + std::to_string(k.frameCounter) +
                                   ", generation " + std::to_string(g) + " ended at " + std::to_string(endFrame),
                               error);
            continue;
        }
        if (static_cast<std::uint64_t>(end) + steps != endFrame)
            return Damaged("generation " + std::to_string(g) + " ends at frame " + std::to_string(endFrame) +
                               " after " + std::to_string(steps) + " steps from " + std::to_string(end),
                           error);
        starts.push_back(end);
        end = endFrame;
    }
    starts.push_back(end);

    // The outside changes, as the save's reader checks them, each in its own generation's frames.
    CStatement changes(db, "SELECT kind, generation, frame, creature, held, x, y, z, render_frequency, draw_flag"
                           " FROM outside_change WHERE generation >= ? AND generation <= ? ORDER BY generation, seq");
    if (!changes.Ok())
        return ReadFailed(db, error);
    changes.Bind(1, static_cast<std::int64_t>(out.keyframeGeneration));
    changes.Bind(2, static_cast<std::int64_t>(generation));
    const RecordLimits limits = RecordLimitsOf(k.parameters, k.fork);
    out.changes.clear();
    while (true) {
        if (!NextRow(db, changes, row, error))
            return false;
        if (!row)
            break;
        OutsideChange c;
        CColumnReader read{changes.Handle()};
        OutsideChangeFields(read, c, limits);
        const std::string which = "an outside change of generation " + std::to_string(changes.Int(1));
        if (read.fault)
            return DamagedValue(which + ": its " + read.fault, error);
        if (c.kind == OutsideChange::Kind::RENDER_FREQUENCY && c.renderFrequency < MIN_RENDER_FREQUENCY)
            return Damaged(which + ": its renderFrequency " + std::to_string(c.renderFrequency), error);
        const std::size_t at = c.generation - out.keyframeGeneration;
        const std::uint32_t previous = out.changes.empty() ? 0 : out.changes.back().frame;
        if (c.frame < starts[at] || c.frame > starts[at + 1] || c.frame < previous)
            return Damaged(which + ": its frame " + std::to_string(c.frame) + " (the generation's are " +
                               std::to_string(starts[at]) + " ... " + std::to_string(starts[at + 1]) + ")",
                           error);
        out.changes.push_back(c);
    }
    return true;
}

bool ReadArchivedGenome(const char* path, const CreatureId& id, CCreature& out, std::string& error)
{
    CReadOnlyArchive archive(path);
    if (!archive.Open(error))
        return false;
    sqlite3* db = archive.db;
    CStatement creature(db, "SELECT red, green, blue, size, fins FROM creature WHERE generation = ? AND idx = ?");
    CStatement fins(db, "SELECT angle, power, idx FROM fin WHERE generation = ? AND creature = ? ORDER BY idx");
    if (!creature.Ok() || !fins.Ok())
        return ReadFailed(db, error);
    creature.Bind(1, static_cast<std::int64_t>(id.generation));
    creature.Bind(2, static_cast<std::int64_t>(id.index));
    bool row = false;
    if (!NextRow(db, creature, row, error))
        return false;
    if (!row) {
        error = "no creature " + CreatureIdText(id) + " in the archive";
        return false;
    }
    // Finite numbers here; whether they make a genome is the genome file's to say.
    const std::string damaged = "creature " + CreatureIdText(id) + "'s ";
    CCreature c;
    CColumnReader read{creature.Handle()};
    for (int channel = 0; channel < 3; ++channel)
        read(Real{"colour", -FLT_MAX, FLT_MAX}, c.colour[channel]);
    float size = 0.0f;
    std::uint32_t count = 0;
    read(Real{"size", -FLT_MAX, FLT_MAX}, size);
    read(Whole{"fins", 0, MAX_MEMBERS}, count);
    if (read.fault)
        return DamagedValue(damaged + read.fault, error);
    // As archived, unclamped: the export checks what it writes as --plant checks what it reads.
    c.size = size;
    fins.Bind(1, static_cast<std::int64_t>(id.generation));
    fins.Bind(2, CreatureIdText(id));
    for (std::uint32_t i = 0; i <= count; ++i) {
        if (!NextRow(db, fins, row, error))
            return false;
        if (row != (i < count))
            return Damaged(damaged + "fins are not its " + std::to_string(count), error);
        if (!row)
            break;
        float angle = 0.0f, power = 0.0f;
        std::uint32_t index = 0;
        CColumnReader fin{fins.Handle()};
        fin(Real{"angle", -FLT_MAX, FLT_MAX}, angle);
        fin(Real{"power", -FLT_MAX, FLT_MAX}, power);
        fin(Whole{"fin index", i, i}, index);
        if (fin.fault)
            return DamagedValue(damaged + fin.fault, error);
        CFin member;
        member.SetAngle(angle);
        member.power = power;
        // As bred: a mutation's new angle may lie closer to another fin than AddMember lets a fin be added.
        c.members.push_back(member);
    }
    c.UpdateWeight();
    c.id = id;
    out = c;
    return true;
}

bool ReadAncestors(const char* path, const CreatureId& id, std::vector<AncestorRecord>& out, std::string& error)
{
    CReadOnlyArchive archive(path);
    if (!archive.Open(error))
        return false;
    sqlite3* db = archive.db;
    CStatement row(db, "SELECT finished, finish_time, parent_a FROM creature WHERE generation = ? AND idx = ?");
    if (!row.Ok())
        return ReadFailed(db, error);
    std::vector<AncestorRecord> line;
    // Each parent is of an earlier generation than its child, so the line ends.
    for (CreatureId next = id;;) {
        row.Bind(1, static_cast<std::int64_t>(next.generation));
        row.Bind(2, static_cast<std::int64_t>(next.index));
        bool found = false;
        if (!NextRow(db, row, found, error))
            return false;
        if (!found)
            break;
        AncestorRecord a;
        a.id = next;
        CColumnReader read{row.Handle()};
        read(Flag{"finished"}, a.finished);
        read(FinishTime("finish_time", a.finished, MAX_STEP_CLOCK), a.finishTime);
        const unsigned char* parent = sqlite3_column_text(row.Handle(), 2);
        CreatureId parentId;
        if (!read.fault && parent &&
            (!ParseCreatureId(reinterpret_cast<const char*>(parent), parentId) ||
             parentId.generation >= next.generation))
            read.fault = "parent_a";
        if (read.fault)
            return DamagedValue("creature " + CreatureIdText(next) + "'s " + read.fault, error);
        line.push_back(a);
        if (!parent)
            break;
        sqlite3_reset(row.Handle());
        next = parentId;
    }
    out = std::move(line);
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
