// Damaged and unusual archives given to --replay: every value the readers
// take is checked, so a damaged archive is refused in one line with exit
// status 2 (or, where the damage does not matter, replays as it ran), and
// none crashes or hangs; an archive a killed writer left replays many times
// at once; a busy one is waited for and called busy; an archive whose first
// generation is not 1 replays each generation it holds.
#include "app/Archive.h"

#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if SWIMLAB_ARCHIVE
#include <sqlite3.h>
#include <zlib.h>

namespace {

// Ten short generations of four creatures, the render frequency raised
// during generation 2 (changes at frames 60 ... 69); keyframes 1 and 9.
constexpr const char* SMALL_RUN = "--generations 10 --set population=4 --set steps=40 --frames 401";
constexpr const char* RENDER_KEYS = "50 key PageUp down\n70 key PageUp up\n";
constexpr std::uint32_t SMALL_GENERATIONS = 10;
constexpr std::size_t KEYFRAME_BYTES = 1u << 20; // a small run's save is a few KB

// Runs SQL on an archive; the test fails with SQLite's reason when it cannot.
void Apply(const std::filesystem::path& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    const std::string why = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(result, SQLITE_OK) << sql << ": " << why;
}

std::string Query(const std::filesystem::path& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string rows;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int n, char** values, char**) {
            for (int i = 0; i < n; ++i)
                *static_cast<std::string*>(out) += std::string(i ? "|" : "") + (values[i] ? values[i] : "NULL");
            *static_cast<std::string*>(out) += "\n";
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(db);
    return rows;
}

std::string Compress(const std::string& text)
{
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), Z_BEST_SPEED);
    packed.resize(size);
    return packed;
}

// A keyframe's text as stored (its generationStatistics lines left out).
std::string KeyframeOf(const std::filesystem::path& path, std::uint32_t generation)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db, "SELECT save FROM keyframe WHERE generation = ?", -1, &row, nullptr);
    sqlite3_bind_int64(row, 1, generation);
    std::string text;
    if (sqlite3_step(row) == SQLITE_ROW) {
        text.assign(KEYFRAME_BYTES, '\0');
        uLongf size = KEYFRAME_BYTES;
        uncompress(reinterpret_cast<Bytef*>(text.data()), &size, static_cast<const Bytef*>(sqlite3_column_blob(row, 0)),
                   static_cast<uLong>(sqlite3_column_bytes(row, 0)));
        text.resize(size);
    }
    sqlite3_finalize(row);
    sqlite3_close(db);
    return text;
}

void StoreKeyframe(const std::filesystem::path& path, std::uint32_t generation, const std::string& text)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO keyframe VALUES (?, ?)", -1, &row, nullptr);
    const std::string packed = Compress(text);
    sqlite3_bind_int64(row, 1, generation);
    sqlite3_bind_blob(row, 2, packed.data(), static_cast<int>(packed.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(row), SQLITE_DONE);
    sqlite3_finalize(row);
    sqlite3_close(db);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::size_t Lines(const std::string& text)
{
    std::size_t lines = 0;
    for (const char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

// The small run's archive (a.sqlite) and one of seed 2 (seed2.sqlite) in one folder.
class DamagedArchive : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        run = new ProgramRun();
        ASSERT_EQ(run->Run(std::string(SMALL_RUN) + " --archive a.sqlite", RENDER_KEYS), 0)
            << run->dir.ReadText("stderr.txt");
        ASSERT_EQ(run->Run(std::string(SMALL_RUN) + " --seed 2 --archive seed2.sqlite"), 0);
        ASSERT_EQ(Query(run->dir / "a.sqlite", "SELECT COUNT(*), MIN(frame) FROM outside_change WHERE generation = 2"),
                  "10|60\n");
        ASSERT_EQ(Query(run->dir / "a.sqlite", "SELECT group_concat(generation) FROM keyframe"), "1,9\n");
    }
    static void TearDownTestSuite()
    {
        delete run;
        run = nullptr;
    }
    // A copy of a.sqlite with the SQL applied.
    std::filesystem::path Damage(const std::string& sql)
    {
        const std::filesystem::path copy = run->dir / "c.sqlite";
        std::filesystem::copy_file(run->dir / "a.sqlite", copy, std::filesystem::copy_options::overwrite_existing);
        if (!sql.empty())
            Apply(copy, sql);
        return copy;
    }
    // A replay of generation g of c.sqlite dumped after three turns, or its first line of error.
    int Replay(std::uint32_t g, const std::string& file = "c.sqlite", const std::string& script = {})
    {
        return run->Run("--replay " + file + " --generation " + std::to_string(g) + " --frames 3 --dump-state state.txt",
                        script);
    }
    std::string Stderr() const { return run->dir.ReadText("stderr.txt"); }

    static ProgramRun* run;
};

ProgramRun* DamagedArchive::run = nullptr;

// Every value a replay takes, damaged one at a time: refused in one line.
TEST_F(DamagedArchive, AnyDamagedValueIsRefusedInOneLine)
{
    const std::string allBut15 = "generation, steps, end_step, finished, dead, best_time, median_time, worst_time, "
                                 "parents, mean_fins, mean_size, mean_weight, mean_fin_power, mean_energy, "
                                 "mean_firings_per_step";
    const struct {
        std::string sql;
        std::uint32_t generation;
        std::string expected;
    } cases[] = {
        // Outside changes: kinds, render frequencies, frames, drags.
        {"UPDATE outside_change SET render_frequency = 0 WHERE seq = 3", 2,
         "an outside change of generation 2: its renderFrequency 0"},
        {"UPDATE outside_change SET render_frequency = NULL WHERE seq = 3", 2, "its renderFrequency"},
        {"UPDATE outside_change SET render_frequency = 301 WHERE seq = 3", 2, "its renderFrequency"},
        {"UPDATE outside_change SET kind = 7 WHERE seq = 3", 2, "an outside change of generation 2: its kind"},
        {"UPDATE outside_change SET kind = 0, creature = 4 WHERE seq = 3", 2, "its index"},
        {"UPDATE outside_change SET x = 1e30 WHERE seq = 3", 2, "its position"},
        {"UPDATE outside_change SET held = 2 WHERE seq = 3", 2, "its held"},
        {"UPDATE outside_change SET frame = -5 WHERE seq = 3", 2, "its frame"},
        {"UPDATE outside_change SET frame = 4000000000 WHERE seq = 3", 2,
         "its frame 4000000000 (the generation's are 40 ... 80)"},
        {"UPDATE outside_change SET frame = 30 WHERE seq = 0", 2, "its frame 30 (the generation's are 40 ... 80)"},
        {"UPDATE outside_change SET frame = 61 WHERE seq = 9", 2, "its frame 61"}, // before the change ahead of it
        {"UPDATE outside_change SET frame = 'sixty' WHERE seq = 3", 2, "its frame"},
        // The range of generations: rows past the run's end, gaps, a row 0.
        {"INSERT INTO generation SELECT generation + 10, steps, end_step + 400, finished, dead, best_time, median_time,"
         " worst_time, parents, mean_fins, mean_size, mean_weight, mean_fin_power, mean_energy, mean_firings_per_step"
         " FROM generation WHERE generation <= 5",
         2, "its generation rows are not 1 ... 10 (the run's generations)"},
        {"INSERT INTO generation SELECT generation + 10, steps, end_step + 400, finished, dead, best_time, median_time,"
         " worst_time, parents, mean_fins, mean_size, mean_weight, mean_fin_power, mean_energy, mean_firings_per_step"
         " FROM generation WHERE generation <= 5; INSERT INTO creature SELECT id, generation + 10, idx, parent_a,"
         " parent_b, rank, finished, finish_time, energy, size, weight, red, green, blue, fins, fin_firings FROM creature"
         " WHERE generation <= 5; UPDATE run SET generations = 15",
         12, "the keyframe of generation 9 is of a run of 10 generations"},
        {"DELETE FROM generation WHERE generation = 5", 2, "generations are missing between 1 and 10"},
        {"INSERT INTO generation (" + allBut15 + ") SELECT 0, " + allBut15.substr(12) +
             " FROM generation WHERE generation = 1",
         2, "its generation rows are not 1 ... 10"},
        {"", SMALL_GENERATIONS + 1, "generation 11 is not in the archive (it holds 1 ... 10)"},
        {"DELETE FROM generation", 1, "generation 1 is not in the archive (it holds none)"},
        // The generations' rows a replay runs through, and those a keyframe takes its statistics from.
        {"UPDATE generation SET end_step = end_step + 1 WHERE generation = 9", 10,
         "generation 9 ends at frame 361 after 40 steps from 320"},
        {"UPDATE generation SET steps = 0 WHERE generation = 2", 2, "generation 2's steps"},
        {"UPDATE generation SET end_step = 200 WHERE generation = 8", 9,
         "the keyframe of generation 9: line 42: steps 40 where endFrame 200 is 4294967216 frames after"},
        {"UPDATE generation SET finished = 'many' WHERE generation = 3", 10, "generation 3's finished"},
        {"UPDATE generation SET finished = 99999999999 WHERE generation = 3", 10, "generation 3's finished"},
        {"UPDATE generation SET mean_size = 1e300 WHERE generation = 3", 10, "generation 3's meanSize"},
        {"UPDATE generation SET mean_energy = -1 WHERE generation = 3", 10, "generation 3's meanEnergy"},
        {"DELETE FROM creature WHERE generation = 4", 4, "generation 4 has 0 creatures"},
        {"DELETE FROM creature WHERE generation = 9 AND idx = 3", 9,
         "the keyframe of generation 9 holds 4 creatures, its row 3"},
        // Keyframes: swapped, of another run, damaged, missing.
        {"UPDATE keyframe SET generation = 100 WHERE generation = 1; UPDATE keyframe SET generation = 1 WHERE"
         " generation = 9; UPDATE keyframe SET generation = 9 WHERE generation = 100",
         10, "the keyframe of generation 9 holds generation 1 step 0"},
        {"ATTACH '" + (run->dir / "seed2.sqlite").string() + "' AS other; UPDATE keyframe SET save = (SELECT save FROM other.keyframe WHERE"
         " generation = 1) WHERE generation = 1",
         3, "the keyframe of generation 1 is of seed 2, the run of seed 1"},
        {"UPDATE keyframe SET save = x'78da00112233' WHERE generation = 1", 3,
         "the keyframe of generation 1 does not decompress"},
        {"UPDATE keyframe SET save = '' WHERE generation = 1", 3, "the keyframe of generation 1 does not decompress"},
        {"DELETE FROM keyframe WHERE generation = 1", 3, "the archive holds no keyframe of generations 1 ... 3"},
        // The run row and the tables.
        {"INSERT INTO run SELECT * FROM run", 2, "it holds 2 run rows, not one"},
        {"DELETE FROM run", 2, "it holds 0 run rows, not one"},
        {"UPDATE run SET seed = '<b id=\"i3\">7</b>'", 2, "the run's seed"},
        {"UPDATE run SET generations = -1", 2, "the run's generations"},
        {"UPDATE run SET generations = 5", 2, "its generation rows are not 1 ... 5"},
        // A view that never ends where a table was.
        {"DROP TABLE fin; CREATE VIEW fin AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)"
         " SELECT x AS creature, 1 AS generation, 0 AS idx, 0.0 AS angle, 1.0 AS power FROM c",
         2, "not a swimlab archive (it lacks its tables)"},
        {"DROP TABLE outside_change", 2, "not a swimlab archive (it lacks its tables)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        Damage(c.sql);
        EXPECT_EQ(Replay(c.generation), 2);
        const std::string error = Stderr();
        EXPECT_EQ(Lines(error), 1u) << error;
        EXPECT_EQ(error.rfind("swimlab: cannot replay " + (run->dir / "c.sqlite").string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// Damage a replay does not need, and an archive without one keyframe: the
// replay is the intact archive's.
TEST_F(DamagedArchive, DamageOutsideWhatAReplayReadsLeavesItAsItRan)
{
    const struct {
        std::string sql;
        std::uint32_t generation;
    } cases[] = {
        {"CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('a note')", 2},
        {"DELETE FROM keyframe WHERE generation = 9", 10}, // from keyframe 1, nine generations on
        {"UPDATE generation SET finished = 'many' WHERE generation = 9", 2},
        {"UPDATE outside_change SET render_frequency = 0 WHERE seq = 3", 10}, // from keyframe 9
        {"UPDATE creature SET parent_a = 'x.y' WHERE generation = 5", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_EQ(Replay(c.generation, "a.sqlite"), 0) << Stderr();
        const std::string intact = run->dir.ReadText("state.txt");
        Damage(c.sql);
        ASSERT_EQ(Replay(c.generation), 0) << Stderr();
        EXPECT_EQ(run->dir.ReadText("state.txt"), intact);
    }
}

// A keyframe's statistics count that is a word or too large for any run is
// the keyframe's fault, said in one line (it once threw out of the reader).
TEST_F(DamagedArchive, AKeyframesStatisticsCountIsReadAsTheSavesReaderReadsIt)
{
    const std::string keyframe = KeyframeOf(run->dir / "a.sqlite", 9);
    ASSERT_NE(keyframe.find("\nstatistics 8 "), std::string::npos);
    for (const std::string count : {"many", "99999999999999999999999", "-1", "7", "9", ""}) {
        SCOPED_TRACE(count);
        StoreKeyframe(Damage(""), 9, Replaced(keyframe, "\nstatistics 8 ", "\nstatistics " + count + " "));
        EXPECT_EQ(Replay(10), 2);
        const std::string error = Stderr();
        EXPECT_EQ(Lines(error), 1u) << error;
        EXPECT_NE(error.find("the keyframe of generation 9: line "), std::string::npos) << error;
    }
}

// A keyframe that inflates past a save's largest size, or has bytes after its
// compressed stream, is refused without being inflated whole.
TEST_F(DamagedArchive, AKeyframeLargerThanASaveIsRefused)
{
    const std::string keyframe = KeyframeOf(run->dir / "a.sqlite", 1);
    ASSERT_FALSE(keyframe.empty());
    StoreKeyframe(Damage(""), 1, keyframe + std::string(65u << 20, ' '));
    EXPECT_EQ(Replay(2), 2);
    EXPECT_NE(Stderr().find("the keyframe of generation 1 does not decompress"), std::string::npos) << Stderr();
    Apply(Damage(""), "UPDATE keyframe SET save = save || x'00' WHERE generation = 1");
    EXPECT_EQ(Replay(2), 2);
    EXPECT_NE(Stderr().find("the keyframe of generation 1 does not decompress"), std::string::npos) << Stderr();
}

// Files that are no archive: each refused in one line, none waited on.
TEST_F(DamagedArchive, APathThatIsNoArchiveIsRefusedInOneLine)
{
    const std::filesystem::path dir = run->dir.path;
    run->dir.Write("text.sqlite", "just text, long enough to be more than a header of a database file\n");
    run->dir.Write("empty.sqlite", "");
    std::filesystem::create_directory(dir / "folder.sqlite");
    ASSERT_EQ(std::system(("mkfifo '" + (dir / "fifo.sqlite").string() + "'").c_str()), 0);
    {
        std::ifstream in(dir / "a.sqlite", std::ios::binary);
        std::string head(3000, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        run->dir.Write("cut.sqlite", head);
    }
    const struct {
        std::string file, expected;
    } cases[] = {
        {"fifo.sqlite", "not a regular file"},
        {"folder.sqlite", "a folder, not an archive"},
        {"missing.sqlite", "no such file"},
        {"text.sqlite", "not a swimlab archive (file is not a database)"},
        {"empty.sqlite", "not a swimlab archive (it lacks its tables)"},
        {"cut.sqlite", "not a swimlab archive ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Replay(1, c.file), 2);
        const std::string error = Stderr();
        EXPECT_EQ(error.rfind("swimlab: cannot replay " + (dir / c.file).string() + ": ", 0), 0u) << error;
        EXPECT_EQ(Lines(error), 1u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    // Nothing was made of the missing one.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.sqlite"));
}

// An ancestry with a cycle: Tab's panel says it in one line, and the replay goes on.
TEST_F(DamagedArchive, AnAncestryWithACycleIsRefusedAndTheReplayGoesOn)
{
    const std::string parent = Query(run->dir / "a.sqlite", "SELECT parent_a FROM creature WHERE id = '3.0'");
    ASSERT_EQ(parent.rfind("2.", 0), 0u) << parent;
    Damage("UPDATE creature SET parent_a = '3.0' WHERE id = '" + parent.substr(0, parent.size() - 1) + "'");
    ASSERT_EQ(Replay(3, "c.sqlite", "1 key Tab down\n2 key Tab up\n"), 0) << Stderr();
    const std::string error = Stderr();
    EXPECT_EQ(Lines(error), 1u) << error;
    EXPECT_NE(error.find("cannot read the ancestors in " + (run->dir / "c.sqlite").string() +
                         ": the archive is damaged: creature " +
                         parent.substr(0, parent.size() - 1) + "'s parent_a"),
              std::string::npos)
        << error;
    std::vector<AncestorRecord> line;
    std::string why;
    EXPECT_FALSE(ReadAncestors((run->dir / "c.sqlite").string().c_str(), CreatureId{3, 0}, line, why));
    // The intact archive's line runs back to generation 1, one generation a step.
    ASSERT_TRUE(ReadAncestors((run->dir / "a.sqlite").string().c_str(), CreatureId{10, 0}, line, why)) << why;
    ASSERT_EQ(line.size(), SMALL_GENERATIONS);
    for (std::size_t i = 0; i < line.size(); ++i)
        EXPECT_EQ(line[i].id.generation, SMALL_GENERATIONS - i);
}

// A genome read from a damaged row is refused, never clamped into one.
TEST_F(DamagedArchive, AGenomeOfADamagedRowIsRefused)
{
    const struct {
        std::string sql, expected;
    } cases[] = {
        {"UPDATE creature SET red = 'red' WHERE id = '2.1'", "creature 2.1's colour"},
        {"UPDATE creature SET size = 'big' WHERE id = '2.1'", "creature 2.1's size"},
        {"UPDATE creature SET fins = 99 WHERE id = '2.1'", "creature 2.1's fins"},
        {"UPDATE creature SET fins = fins + 1 WHERE id = '2.1'", "creature 2.1's fins are not its"},
        {"UPDATE fin SET angle = 1e300 WHERE creature = '2.1' AND idx = 0", "creature 2.1's angle"},
        {"UPDATE fin SET idx = idx + 20 WHERE creature = '2.1'", "creature 2.1's fin index"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const std::filesystem::path path = Damage(c.sql);
        CCreature genome;
        std::string error;
        EXPECT_FALSE(ReadArchivedGenome(path.string().c_str(), CreatureId{2, 1}, genome, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    CCreature genome;
    std::string error;
    ASSERT_TRUE(ReadArchivedGenome((run->dir / "a.sqlite").string().c_str(), CreatureId{2, 1}, genome, error));
    EXPECT_EQ(std::to_string(genome.members.size()) + "\n",
              Query(run->dir / "a.sqlite", "SELECT fins FROM creature WHERE id = '2.1'"));
}

// A reader waits for a writer that holds the archive, and says "busy" once it has waited long enough.
TEST_F(DamagedArchive, ABusyArchiveIsWaitedForAndCalledBusy)
{
    const std::filesystem::path path = Damage("");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.string().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                   "INSERT INTO run SELECT * FROM run;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(Replay(2), 2);
    EXPECT_EQ(Stderr(), "swimlab: cannot replay " + path.string() +
                            ": the archive is busy (another program holds it locked); try again\n");
    // Let go a second into the replay's wait: it reads the archive as it was.
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    });
    EXPECT_EQ(Replay(2), 0) << Stderr();
    release.join();
}

// Six replays at once of the archive a killed writer left, with its log's
// index and without: every one replays.
TEST(ArchiveOfAKilledRun, ReplaysManyTimesAtOnce)
{
    ProgramRun killed;
    const std::string dir = killed.dir.path.string();
    const std::string kill = "cd '" + dir + "' && { '" SWIMLAB_BINARY
                             "' --headless --generations 100000 --set population=4 --set steps=40 --archive a.sqlite"
                             " >progress.txt 2>&1 & pid=$!; n=0; "
                             "until grep -q '^generation 30:' progress.txt || [ $n -ge 4000 ]; do "
                             "n=$((n+1)); sleep 0.01; done; kill -9 $pid; wait $pid; }";
    std::system(kill.c_str());
    ASSERT_TRUE(std::filesystem::exists(killed.dir / "a.sqlite-wal"));
    for (const bool withIndex : {true, false}) {
        SCOPED_TRACE(withIndex ? "with its -shm" : "without its -shm");
        const std::string copies = "cp a.sqlite b.sqlite && cp a.sqlite-wal b.sqlite-wal && " +
                                   std::string(withIndex ? "cp a.sqlite-shm b.sqlite-shm" : "rm -f b.sqlite-shm");
        ASSERT_EQ(std::system(("cd '" + dir + "' && rm -f b.sqlite* && " + copies).c_str()), 0);
        const std::string six = "cd '" + dir + "' && for i in 1 2 3 4 5 6; do ( '" SWIMLAB_BINARY
                                "' --headless --replay b.sqlite --generation 25 --frames 3 >out$i.txt 2>&1;"
                                " echo $? >status$i.txt ) & done; wait";
        std::system(six.c_str());
        for (int i = 1; i <= 6; ++i) {
            EXPECT_EQ(killed.dir.ReadText("status" + std::to_string(i) + ".txt"), "0\n")
                << killed.dir.ReadText("out" + std::to_string(i) + ".txt");
        }
    }
}

// An archive whose first generation is 6 (a run resumed from the end of
// generation 5 into a new archive): its first keyframe is generation 6's
// start with the statistics of generations 1 ... 5 in it (a save made there),
// a later keyframe keeps them too, and each generation it holds replays as
// the run ran.
TEST(ArchiveStartingLater, ReplaysEveryGenerationItHolds)
{
    ProgramRun run;
    const std::string parameters = "--generations 12 --set population=8 --set steps=300 --seed 7";
    ASSERT_EQ(run.Run(parameters + " --archive whole.sqlite"), 0) << run.dir.ReadText("stderr.txt");
    ASSERT_EQ(run.Run(parameters + " --frames 1500 --save g5.save"), 0) << run.dir.ReadText("stderr.txt");
    const std::string save = run.dir.ReadText("g5.save");
    ASSERT_NE(save.find(" generation 5 step 0 "), std::string::npos);
    const std::filesystem::path later = run.dir / "later.sqlite";
    std::filesystem::copy_file(run.dir / "whole.sqlite", later);
    Apply(later, "DELETE FROM generation WHERE generation <= 5; DELETE FROM creature WHERE generation <= 5;"
                 " DELETE FROM fin WHERE generation <= 5; DELETE FROM outside_change WHERE generation <= 5;"
                 " DELETE FROM keyframe WHERE generation = 1");
    StoreKeyframe(later, 6, save);
    // Keyframe 9 as such a writer writes it: the statistics of 1 ... 5 stay.
    std::string lines;
    for (std::size_t at = save.find("\ngenerationStatistics "); at != std::string::npos;
         at = save.find("\ngenerationStatistics ", at + 1))
        lines += save.substr(at + 1, save.find('\n', at + 1) - at);
    ASSERT_EQ(Lines(lines), 5u);
    const std::string stored9 = KeyframeOf(later, 9);
    const std::size_t statistics = stored9.find("\nstatistics 8 ");
    ASSERT_NE(statistics, std::string::npos);
    std::string keyframe9 = stored9;
    keyframe9.insert(stored9.find('\n', statistics + 1) + 1, lines);
    StoreKeyframe(later, 9, keyframe9);

    for (std::uint32_t g = 6; g <= 12; ++g) {
        SCOPED_TRACE("generation " + std::to_string(g));
        const std::string replay = " --generation " + std::to_string(g) + " --dump-state state.txt";
        ASSERT_EQ(run.Run("--replay whole.sqlite" + replay), 0) << run.dir.ReadText("stderr.txt");
        const std::string expected = run.dir.ReadText("state.txt");
        ASSERT_EQ(run.Run("--replay later.sqlite" + replay), 0) << run.dir.ReadText("stderr.txt");
        EXPECT_EQ(run.dir.ReadText("state.txt"), expected);
        ReplayStart start;
        std::string error;
        ASSERT_TRUE(ReadReplayStart(later.string().c_str(), g, start, error)) << error;
        EXPECT_EQ(start.first, 6u);
        EXPECT_EQ(start.generations, 12u);
        EXPECT_EQ(start.keyframeGeneration, g < 9 ? 6u : 9u);
    }
    ReplayStart start;
    std::string error;
    EXPECT_FALSE(ReadReplayStart(later.string().c_str(), 5, start, error));
    EXPECT_EQ(error, "generation 5 is not in the archive (it holds 6 ... 12)");
    // Without the statistics of 1 ... 5, keyframe 9 cannot be completed.
    StoreKeyframe(later, 9, stored9);
    EXPECT_FALSE(ReadReplayStart(later.string().c_str(), 10, start, error));
    EXPECT_EQ(error, "the archive is damaged: the keyframe needs generation 1's row");
}

} // namespace

#endif
