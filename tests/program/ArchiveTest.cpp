// The run archive (--archive) and replays of its generations (--replay):
// what the tables hold, replays equal to the original run at every step
// asked (with a creature dragged while breeding, a generation that ended
// early, the render frequency changed, a pause), a killed run, a resumed run.
#include "app/Archive.h"

#include "app/SaveFile.h"
#include "platform/AppShell.h"
#include "platform/FileLock.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"
#include "world/Controls.h"
#include "world/StateDump.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <random>
#include <sstream>
#include <string>

#if SWIMLAB_ARCHIVE
#include <sqlite3.h>
#include <zlib.h>
#endif

namespace {

#if SWIMLAB_ARCHIVE

std::string DumpText(const CWorld& world)
{
    std::FILE* out = std::tmpfile();
    WriteStateRecords(world, out);
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text;
}

// The rows of a query, one line each, columns separated by '|'.
std::string Query(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string rows;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int n, char** values, char**) {
            std::string& text = *static_cast<std::string*>(out);
            for (int i = 0; i < n; ++i)
                text += std::string(i ? "|" : "") + (values[i] ? values[i] : "NULL");
            text += "\n";
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(db);
    return rows;
}

const char* const ROW_TABLES[] = {"generation", "creature", "fin", "keyframe", "outside_change"};

// Every row of a table, in order; a keyframe's save in hex (as text it would end at its first zero byte).
std::string Rows(const std::string& path, const std::string& table, const std::string& where = "")
{
    return Query(path, (table == "keyframe" ? "SELECT generation, hex(save) FROM " : "SELECT * FROM ") + table + where);
}

// A run in this process with its archive, dumped at the start of every
// generation, 1 and 500 steps into it and at its end; the turns' controls
// come from a function of the world.
struct ArchivedRun {
    TempFolder dir;
    std::string path = (dir / "run.sqlite").string();
    std::map<std::uint32_t, std::string> dumps; // by frame
    std::map<std::uint32_t, std::uint32_t> startFrames; // by generation

    template <typename Controls>
    void Run(std::uint32_t generations, Controls controls)
    {
        CWorld world;
        world.unattendedGenerations = generations;
        CArchive archive;
        std::string error;
        ArchivedRunIdentity identity;
        identity.seed = world.startSeed;
        ASSERT_TRUE(archive.Open(path.c_str(), identity, error)) << error;
        ASSERT_TRUE(archive.Begin(world, error)) << error;
        dumps[0] = DumpText(world);
        startFrames[1] = 0;
        std::uint32_t ended = 0;
        while (!world.playMode) {
            world.Step(controls(world));
            ASSERT_TRUE(archive.AfterStep(world, error)) << error;
            ASSERT_TRUE(archive.AfterTurn(world, error)) << error;
            // The first turn at a frame is the one that stepped to it (a pause adds turns).
            if (world.generation > ended) {
                ended = world.generation;
                startFrames[ended + 1] = world.frameCounter;
                dumps.emplace(world.frameCounter, DumpText(world));
                continue;
            }
            const std::uint32_t into = world.frameCounter - startFrames[ended + 1];
            if (into == 1 || into == 500)
                dumps.emplace(world.frameCounter, DumpText(world));
        }
    }
};

// Replays generation k and compares it with the original at its steps 0, 1,
// 500 and its last.
void ExpectReplayEqualsTheRun(const ArchivedRun& run, std::uint32_t k)
{
    SCOPED_TRACE("generation " + std::to_string(k));
    ReplayStart start;
    std::string error;
    ASSERT_TRUE(ReadReplayStart(run.path.c_str(), k, start, error)) << error;
    const std::string steps = Query(run.path, "SELECT steps FROM generation WHERE generation = " + std::to_string(k));
    const std::uint32_t last = static_cast<std::uint32_t>(std::stoul(steps));
    const std::uint32_t begin = run.startFrames.at(k);
    CWorld replay;
    StartReplay(start, k, replay);
    EXPECT_EQ(DumpText(replay), run.dumps.at(begin));
    ASSERT_EQ(replay.statistics.generations.size(), k - 1);
    for (std::uint32_t step = 1; step <= last; ++step) {
        replay.Step(WorldControls{});
        if (step == 1 || step == 500 || step == last) {
            ASSERT_EQ(DumpText(replay), run.dumps.at(begin + step)) << "step " << step;
        }
    }
    ASSERT_EQ(replay.statistics.generations.size(), k);
    EXPECT_EQ(std::to_string(replay.statistics.generations.back().finished) + "\n",
              Query(run.path, "SELECT finished FROM generation WHERE generation = " + std::to_string(k)));
    // At its end the replay stays on its last step.
    replay.Step(WorldControls{});
    EXPECT_TRUE(replay.paused);
    EXPECT_EQ(replay.frameCounter, begin + last);
}

// The default run: 20 generation rows of 64 creatures, their finishers as the
// statistics have them, every creature after the first generation bred from
// two of the previous one's; every generation replays as it ran.
TEST(Archive, HoldsEveryGenerationAndReplaysEachAsItRan)
{
    ArchivedRun run;
    run.Run(UNATTENDED_GENERATIONS, [](const CWorld&) { return WorldControls{}; });
    EXPECT_EQ(Query(run.path, "SELECT COUNT(*) FROM generation"), "20\n");
    EXPECT_EQ(Query(run.path, "SELECT COUNT(*) FROM creature GROUP BY generation HAVING COUNT(*) != 64"), "");
    EXPECT_EQ(Query(run.path, "SELECT g.generation FROM generation g WHERE g.finished != (SELECT COUNT(*) FROM"
                              " creature c WHERE c.generation = g.generation AND c.finished)"),
              "");
    // (A pool of one parent, as after generation 14, breeds from it twice.)
    EXPECT_EQ(Query(run.path, "SELECT COUNT(*) FROM creature c WHERE c.generation > 1 AND NOT ("
                              "c.parent_a IN (SELECT id FROM creature p WHERE p.generation = c.generation - 1) AND "
                              "c.parent_b IN (SELECT id FROM creature p WHERE p.generation = c.generation - 1))"),
              "0\n");
    EXPECT_EQ(Query(run.path, "SELECT COUNT(*) FROM creature WHERE generation = 1 AND parent_a IS NULL"), "64\n");
    EXPECT_EQ(Query(run.path, "SELECT SUM(fins) FROM creature"), Query(run.path, "SELECT COUNT(*) FROM fin"));
    EXPECT_EQ(Query(run.path, "SELECT seed, generations FROM run"), "1|20\n");
    EXPECT_EQ(Query(run.path, "PRAGMA integrity_check"), "ok\n");
    for (std::uint32_t k = 1; k <= UNATTENDED_GENERATIONS; ++k)
        ExpectReplayEqualsTheRun(run, k);
}

// Generation 2 is cut short by dragging every creature through its goals;
// Page Up is held a while and the run is paused with a creature moved in the pause.
TEST(Archive, ReplaysADraggedGenerationThatEndedEarly)
{
    ArchivedRun run;
    int phase = 0;
    run.Run(3, [&phase](const CWorld& world) {
        WorldControls c;
        c.hasMouse = true;
        if (world.generation == 0 && world.frameCounter >= 3000 && world.frameCounter < 3300)
            c.keys.on[static_cast<std::size_t>(Control::RAISE_RENDER_FREQUENCY)] = true;
        if (world.generation == 0 && world.frameCounter == 5000 && phase == 0) {
            c.keys.on[static_cast<std::size_t>(Control::TOGGLE_PAUSE)] = true; // paused: a creature is moved, then the run goes on
            phase = 1;
        } else if (phase >= 1 && phase < 4) {
            const CCreature& first = world.creatures[0];
            c.cursor = CursorPosition{first.transform._41 + (phase == 2 ? 0.1f : 0.0f), first.transform._42};
            c.rightClicked = phase == 1;
            c.rightHeld = phase < 3;
            c.keys.on[static_cast<std::size_t>(Control::TOGGLE_PAUSE)] = phase == 3;
            phase += 1;
        } else if (world.generation == 1 && world.step > 0) {
            // Grab a creature that has goals left, put it on its goal, let it go.
            const int cycle = static_cast<int>(world.step % 3);
            if (world.grabbedIndex < 0 && cycle == 0) {
                for (const CCreature& creature : world.creatures)
                    if (!creature.finished) {
                        c.cursor = CursorPosition{creature.transform._41, creature.transform._42};
                        c.rightClicked = c.rightHeld = true;
                        break;
                    }
            } else if (world.grabbedIndex >= 0 && cycle == 1) {
                const CCreature& held = world.creatures[static_cast<std::size_t>(world.grabbedIndex)];
                const GoalPoint& goal = world.goals[held.goalIndex];
                c.cursor = CursorPosition{goal.x, goal.y};
                c.rightHeld = true;
            }
        }
        return c;
    });
    EXPECT_LT(std::stoul(Query(run.path, "SELECT steps FROM generation WHERE generation = 2")), 12000u);
    EXPECT_GT(std::stoul(Query(run.path, "SELECT COUNT(*) FROM outside_change WHERE generation = 2 AND kind = 0")), 64u);
    EXPECT_NE(Query(run.path, "SELECT COUNT(*) FROM outside_change WHERE generation = 1 AND kind = 1"), "0\n");
    for (std::uint32_t k = 1; k <= 3; ++k)
        ExpectReplayEqualsTheRun(run, k);
}

// A killed run leaves an archive that opens cleanly with every generation
// that ended; a run resumed from a save goes on with the archive to the same rows.
TEST(Archive, AKilledRunsArchiveIsWholeAndAResumedRunsEqualsTheUninterruptedOne)
{
    ProgramRun whole, resumed, killed;
    ASSERT_EQ(whole.Run("--generations 6 --frames 72001 --archive a.sqlite"), 0);
    ASSERT_EQ(resumed.Run("--generations 6 --frames 30000 --archive a.sqlite --save k.save"), 0);
    ASSERT_EQ(resumed.Run("--load k.save --frames 42001 --archive a.sqlite"), 0)
        << resumed.dir.ReadText("stderr.txt");
    for (const std::string table : ROW_TABLES)
        EXPECT_EQ(Rows((resumed.dir / "a.sqlite").string(), table), Rows((whole.dir / "a.sqlite").string(), table))
            << table;
    EXPECT_EQ(Query((whole.dir / "a.sqlite").string(), "SELECT COUNT(*) FROM generation"), "6\n");

    // Killed (SIGKILL) in a run: the generations that ended, and a file that checks out.
    // Killed once the second generation has ended (the progress lines are flushed as they come).
    const std::string kill = "cd '" + killed.dir.path.string() + "' && { '" SWIMLAB_BINARY
                             "' --headless --generations 1000 --archive a.sqlite >progress.txt 2>&1 & pid=$!; n=0; "
                             "until grep -q '^generation 2:' progress.txt || [ $n -ge 4000 ]; do "
                             "n=$((n+1)); sleep 0.01; done; kill -9 $pid; wait $pid; }";
    std::system(kill.c_str());
    const std::string path = (killed.dir / "a.sqlite").string();
    EXPECT_EQ(Query(path, "PRAGMA integrity_check"), "ok\n");
    const unsigned ended = static_cast<unsigned>(std::stoul("0" + Query(path, "SELECT COUNT(*) FROM generation")));
    EXPECT_GE(ended, 2u);
    EXPECT_EQ(Query(path, "SELECT COUNT(*) FROM creature"), std::to_string(64 * ended) + "\n");
}

// The run row holds the run's parameters as its experiment file has them, and
// a fork's parent seed, generation and parameters; a run that is no fork has none.
TEST(Archive, TheRunRowHoldsTheParametersAndTheFork)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--generations 3 --frames 12000 --set population=32 --archive a.sqlite --stats s.csv "
                      "--save g1.save"),
              0)
        << run.dir.ReadText("stderr.txt");
    const std::string path = (run.dir / "a.sqlite").string();
    const std::string side = run.dir.ReadText("s.csv.ini");
    const std::string section = side.substr(side.find("[Evolution]\n"));
    EXPECT_NE(section.find("\npopulation=32\n"), std::string::npos) << section;
    EXPECT_EQ(Query(path, "SELECT parameters, fork_seed, fork_generation, parent_parameters, planted FROM run"),
              section + "|NULL|NULL|NULL|NULL\n");
    // The section reads back as the experiment it was.
    run.dir.Write("again.ini", section);
    ASSERT_EQ(run.Run("--generations 3 --frames 12000 --experiment again.ini --archive b.sqlite"), 0)
        << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(Query((run.dir / "b.sqlite").string(), "SELECT parameters FROM run"), section + "\n");

    ASSERT_EQ(run.Run("--load g1.save --set mutation=2 --frames 12000 --archive f.sqlite"), 0)
        << run.dir.ReadText("stderr.txt");
    const std::string fork = (run.dir / "f.sqlite").string();
    const std::string forked = Query(fork, "SELECT parameters, fork_seed, fork_generation FROM run");
    EXPECT_NE(forked.find("\npopulation=32\n"), std::string::npos) << forked;
    EXPECT_NE(forked.find("\nmutation=2\n"), std::string::npos) << forked;
    EXPECT_EQ(forked.substr(forked.rfind('|', forked.rfind('|') - 1)), "|1|1\n");
    EXPECT_EQ(Query(fork, "SELECT parent_parameters FROM run"), section + "\n");
    // A fork's save goes on as the fork, which names no parent parameters it does not hold.
    ASSERT_EQ(run.Run("--load g1.save --set mutation=2 --frames 1 --save f.save"), 0);
    ASSERT_EQ(run.Run("--load f.save --frames 1 --archive g.sqlite"), 0) << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(Query((run.dir / "g.sqlite").string(), "SELECT fork_seed, fork_generation, parent_parameters FROM run"),
              "1|1|NULL\n");
    // A planted genome is recorded as its file is written.
    ASSERT_EQ(run.Run("--load g1.save --export-genome 2.7 p.genome"), 0) << run.dir.ReadText("stderr.txt");
    ASSERT_EQ(run.Run("--plant p.genome --frames 1 --archive p.sqlite"), 0) << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(Query((run.dir / "p.sqlite").string(), "SELECT planted, fork_seed FROM run"),
              run.dir.Read("p.genome") + "|NULL\n");
}

// A run of other parameters replays under them: its keyframes hold them.
TEST(Archive, ARunOfAnotherPopulationReplaysAsItRan)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--set population=32 --generations 3 --frames 36001 --archive a.sqlite"), 0)
        << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(Query((run.dir / "a.sqlite").string(), "SELECT COUNT(*) FROM creature WHERE generation = 2"), "32\n");
    ASSERT_EQ(run.Run("--set population=32 --generations 3 --frames 12500 --dump-state original.txt"), 0);
    ASSERT_EQ(run.Run("--replay a.sqlite --generation 2 --frames 500 --dump-state replay.txt"), 0)
        << run.dir.ReadText("stderr.txt");
    // The view is the user's (the replay shows the overlay); the simulation is the run's.
    auto simulation = [&](const std::string& name) {
        std::istringstream lines(run.dir.ReadText(name));
        std::string line, kept;
        while (std::getline(lines, line))
            if (line.rfind("drawing ", 0) != 0 && line.rfind("camera ", 0) != 0)
                kept += line + "\n";
        return kept;
    };
    EXPECT_NE(simulation("replay.txt").find("\ncreature 31 "), std::string::npos);
    EXPECT_EQ(simulation("replay.txt"), simulation("original.txt"));
}

// Bad archives and generations are refused in one line with exit status 2.
TEST(Archive, ABadReplayIsRefusedInOneLine)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--generations 2 --frames 24001 --archive a.sqlite"), 0);
    run.dir.Write("not.sqlite", "just text\n");
    const struct {
        std::string arguments, expected;
    } cases[] = {
        {"--replay a.sqlite --generation 3", "generation 3 is not in the archive (it holds 1 ... 2)\n"},
        {"--replay not.sqlite --generation 1", "not.sqlite: "},
        {"--replay missing.sqlite --generation 1", "missing.sqlite: "},
        {"--replay a.sqlite", "--replay needs --generation K\n"},
        {"--replay a.sqlite --generation 1 --seed 2", "cannot be combined"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run.Run(c.arguments + " --frames 1"), 2) << c.arguments;
        const std::string error = run.dir.ReadText("stderr.txt");
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.arguments << ": " << error;
    }
    // A replay runs headless as it ran, and the overlay names it.
    EXPECT_EQ(run.Run("--replay a.sqlite --generation 2 --frames 10"), 0) << run.dir.ReadText("stderr.txt");
    // Without --frames a headless replay ends once its generation has ended.
    const std::string steps = Query((run.dir / "a.sqlite").string(), "SELECT steps FROM generation WHERE generation = 2");
    ASSERT_EQ(run.Run("--replay a.sqlite --generation 2 --dump-state end.txt"), 0) << run.dir.ReadText("stderr.txt");
    EXPECT_NE(run.dir.ReadText("stdout.txt").find("headless run ended after turn " +
                                                  steps.substr(0, steps.size() - 1) +
                                                  ", when the replayed generation ended"),
              std::string::npos)
        << run.dir.ReadText("stdout.txt");
    EXPECT_NE(run.dir.ReadText("end.txt").find(" generation 2 step 0 "), std::string::npos);
}

// In a replay, Tab selects creature 0 and A replays its first parent's
// generation with the parent selected: the view follows the parent.
TEST(Archive, AReplayGoesToTheSelectedCreaturesParent)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--generations 3 --frames 36001 --archive a.sqlite"), 0);
    const std::string parent = Query((run.dir / "a.sqlite").string(), "SELECT parent_a FROM creature WHERE id = '3.0'");
    ASSERT_EQ(parent.rfind("2.", 0), 0u) << parent;
    const std::string index = parent.substr(2, parent.size() - 3);
    ASSERT_EQ(run.Run("--replay a.sqlite --generation 3 --frames 10 --dump-state state.txt",
                      "1 key Tab down\n2 key Tab up\n5 key A down\n6 key A up\n"),
              0)
        << run.dir.ReadText("stderr.txt");
    const auto world = run.Record("world");
    EXPECT_EQ(world.at("generation"), "1");
    std::istringstream position(run.Record("creature " + index).at("position"));
    std::istringstream pan(run.Record("camera").at("pan"));
    float x = 0.0f, y = 0.0f, px = 1.0f, py = 1.0f;
    position >> x >> y;
    pan >> px >> py;
    EXPECT_EQ(px, x);
    EXPECT_EQ(py, y);
}

// --follow N keeps the view on creature N of the replayed generation, closer:
// the window's middle shows it after every turn; a selection takes the view
// while it lasts, and Home ends both. Everything but the view is the replay's own.
TEST(Archive, AReplayFollowsTheCreatureItIsToldAndChangesOnlyTheView)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--generations 2 --frames 24001 --archive a.sqlite"), 0);
    const std::string replay = "--replay a.sqlite --generation 2 --frames 500 --dump-state ";
    ASSERT_EQ(run.Run(replay + "plain.txt"), 0) << run.dir.ReadText("stderr.txt");
    ASSERT_EQ(run.Run(replay + "followed.txt --follow 17"), 0) << run.dir.ReadText("stderr.txt");
    ASSERT_EQ(run.Run(replay + "selected.txt --follow 17", "200 key Tab down\n201 key Tab up\n"), 0);
    ASSERT_EQ(run.Run(replay + "ended.txt --follow 17", "300 key Home down\n301 key Home up\n"), 0);
    // The camera shows the creature in the window's middle: pan = position · zoom.
    auto expectCentredOn = [&](const std::string& file, int index) {
        SCOPED_TRACE(file);
        const auto camera = run.Record("camera", file);
        EXPECT_EQ(std::stof(camera.at("zoom")), FOLLOW_ZOOM);
        std::istringstream position(run.Record("creature " + std::to_string(index), file).at("position"));
        std::istringstream pan(camera.at("pan"));
        float x = 0.0f, y = 0.0f, px = 0.0f, py = 0.0f;
        position >> x >> y;
        pan >> px >> py;
        EXPECT_EQ(px, x * FOLLOW_ZOOM);
        EXPECT_EQ(py, y * FOLLOW_ZOOM);
    };
    expectCentredOn("followed.txt", 17);
    expectCentredOn("selected.txt", 0); // Tab selects creature 0
    EXPECT_EQ(run.Record("camera", "ended.txt"), run.Record("camera", "plain.txt"));
    auto withoutCamera = [&](const std::string& file) {
        std::istringstream lines(run.dir.ReadText(file));
        std::string line, kept;
        while (std::getline(lines, line))
            if (line.rfind("camera ", 0) != 0)
                kept += line + "\n";
        return kept;
    };
    for (const char* file : {"followed.txt", "selected.txt", "ended.txt"})
        EXPECT_EQ(withoutCamera(file), withoutCamera("plain.txt")) << file;

    // A creature the generation does not have: one line, exit status 2, no video begun.
    EXPECT_EQ(run.Run("--replay a.sqlite --generation 2 --follow 64 --frames 10 --record out.mp4"), 2);
    EXPECT_EQ(run.dir.ReadText("stderr.txt"), "swimlab: --follow 64: generation 2 has the creatures 0 ... 63\n");
    EXPECT_FALSE(std::filesystem::exists(run.dir / "out.mp4"));
}

// A statement that changes the database at path.
void Change(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// The text of the keyframe of generation g, "" when there is none.
std::string KeyframeOf(const std::string& path, std::uint32_t g)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db, "SELECT save FROM keyframe WHERE generation = ?", -1, &row, nullptr);
    sqlite3_bind_int64(row, 1, g);
    std::string text;
    if (sqlite3_step(row) == SQLITE_ROW) {
        text.resize(4u << 20);
        uLongf size = static_cast<uLongf>(text.size());
        EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(text.data()), &size,
                             static_cast<const Bytef*>(sqlite3_column_blob(row, 0)),
                             static_cast<uLong>(sqlite3_column_bytes(row, 0))),
                  Z_OK);
        text.resize(size);
    }
    sqlite3_finalize(row);
    sqlite3_close(db);
    return text;
}

// The lines of text that start with word, and the others.
std::pair<std::string, std::string> SplitLines(const std::string& text, const std::string& word)
{
    std::istringstream lines(text);
    std::string line, with, without;
    while (std::getline(lines, line))
        (line.rfind(word, 0) == 0 ? with : without) += line + "\n";
    return {with, without};
}

std::uint32_t Number(const std::string& row) { return static_cast<std::uint32_t>(std::stoul("0" + row)); }

// The frame at which generation g has ended (0 for g = 0).
std::uint32_t EndFrame(const std::string& path, std::uint32_t g)
{
    return g == 0 ? 0 : Number(Query(path, "SELECT end_step FROM generation WHERE generation = " + std::to_string(g)));
}

// Every run that does not continue the run an archive holds is refused before
// it starts, in one line that names the way out, with status 2: the archive
// stays as it was to the byte, and no other output is begun.
TEST(Archive, OnlyTheRunAnArchiveHoldsGoesOnWritingIt)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--generations 6 --frames 24000 --archive a.sqlite --save g2.save"), 0);
    ASSERT_EQ(run.Run("--generations 6 --frames 48000 --save g4.save"), 0);
    ASSERT_EQ(run.Run("--seed 2 --generations 6 --frames 24000 --save seed2.save"), 0);
    // A resume into a new archive: it holds generations 3 ... 4.
    ASSERT_EQ(run.Run("--load g2.save --frames 24000 --archive late.sqlite --save late4.save"), 0);
    ASSERT_EQ(run.Run("--generations 6 --frames 12000 --save g1.save"), 0);
    Change((run.dir / "foreign.sqlite").string(), "CREATE TABLE notes (text TEXT)");
    run.dir.Write("text.sqlite", "just text\n");
    std::filesystem::create_directory(run.dir / "folder.sqlite");
    const struct {
        std::string arguments, archive, expected;
    } cases[] = {
        {"--generations 6", "a.sqlite", "it holds a run already (seed 1), and this is a new run"},
        {"--seed 2 --generations 6", "a.sqlite", "it holds a run already (seed 1), and this is a new run"},
        {"--load seed2.save", "a.sqlite", "it holds the run of seed 1, which the save (of seed 2) does not continue"},
        {"--load g2.save --set mutation=2", "a.sqlite",
         "it holds the run of seed 1 that this run forks, and a fork is a run of its own"},
        {"--load g4.save", "a.sqlite",
         "it holds generations 1 ... 2 of the run, and the save has ended 4: it continues from none of them"},
        {"--load g1.save", "late.sqlite",
         "it holds generations 3 ... 4 of the run, and the save has ended 1: it continues from none of them"},
        {"--generations 6", "foreign.sqlite", "not a swimlab archive (no such table: run)"},
        {"--generations 6", "text.sqlite", "not a swimlab archive (file is not a database)"},
        {"--generations 6", "folder.sqlite", "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments + " into " + c.archive);
        const bool folder = std::filesystem::is_directory(run.dir / c.archive);
        const std::string before = folder ? "" : run.dir.Read(c.archive);
        EXPECT_EQ(run.Run(c.arguments + " --frames 1 --archive " + c.archive + " --stats s.csv --save out.save"), 2);
        const bool named = c.expected.rfind("it holds", 0) == 0;
        EXPECT_EQ(run.dir.ReadText("stderr.txt"),
                  "swimlab: cannot write the archive " + (run.dir / c.archive).string() + ": " + c.expected +
                      (named ? " (give --archive another name: an archive holds one run)" : "") + "\n");
        EXPECT_EQ(folder ? "" : run.dir.Read(c.archive), before);
        EXPECT_FALSE(std::filesystem::exists(run.dir / (c.archive + "-wal")));
        EXPECT_FALSE(std::filesystem::exists(run.dir / "s.csv"));
        EXPECT_FALSE(std::filesystem::exists(run.dir / "out.save"));
    }
    // What it holds, it continues: from its last generation, and from the one before its first.
    const std::string late = (run.dir / "late.sqlite").string();
    EXPECT_EQ(run.Run("--load late4.save --frames 12000 --archive late.sqlite"), 0) << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(Query(late, "SELECT MIN(generation), MAX(generation) FROM generation"), "3|5\n");
    EXPECT_EQ(run.Run("--load g2.save --frames 1 --archive late.sqlite"), 0) << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(Query(late, "SELECT COUNT(*) FROM generation"), "0\n");
    EXPECT_EQ(Query(late, "SELECT generation FROM keyframe"), "3\n");
    EXPECT_EQ(run.Run("--load g2.save --frames 12000 --archive late.sqlite"), 0) << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(Query(late, "SELECT MIN(generation), MAX(generation) FROM generation"), "3|3\n");
}

// Outputs never take the files SQLite and the writer keep beside an archive.
TEST(Archive, NoOutputNamesTheFilesBesideAnArchive)
{
    ProgramRun run;
    const struct {
        std::string arguments, suffix;
    } cases[] = {
        {"--archive a.sqlite --stats a.sqlite-wal", "-wal"},
        {"--archive a.sqlite --save ./a.sqlite-shm", "-shm"},
        {"--archive a.sqlite --dump-state a.sqlite-lock", "-lock"},
        {"--replay r.sqlite --generation 1 --dump-state r.sqlite-wal", "-wal"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run.Run(c.arguments + " --frames 1"), 2) << c.arguments;
        // (Only the start and end: a long path is quoted in part.)
        const std::string error = run.dir.ReadText("stderr.txt");
        const std::string option = c.arguments.substr(c.arguments.rfind("--"), c.arguments.rfind(' ') - c.arguments.rfind("--"));
        EXPECT_EQ(error.rfind("swimlab: " + option + " names the " + c.suffix + " file of the archive (", 0), 0u) << error;
        const std::string end = "), which SQLite and the archive's writer keep beside it\n";
        EXPECT_EQ(error.size() > end.size() ? error.substr(error.size() - end.size()) : "", end) << error;
        EXPECT_FALSE(std::filesystem::exists(run.dir / "a.sqlite"));
    }
}

// A resume goes on with the archive to the rows the uninterrupted run wrote,
// keyframes byte for byte (each is written from the state a save made at that
// moment holds): from a save at a keyframe's generation start into the
// archive that ends there, from the same save and from one in the middle of a
// generation into archives that go on beyond the save.
TEST(Archive, AResumedRunWritesTheUninterruptedRunsRowsAndKeyframes)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--archive whole.sqlite"), 0) << run.dir.ReadText("stderr.txt");
    const std::string whole = (run.dir / "whole.sqlite").string();
    const std::string atKeyframe = std::to_string(EndFrame(whole, KEYFRAME_INTERVAL));
    const std::string within = std::to_string(EndFrame(whole, 2) + 5000);
    ASSERT_EQ(run.Run("--frames " + atKeyframe + " --archive cut.sqlite --save keyframe.save"), 0);
    ASSERT_EQ(run.Run("--frames " + within + " --save within.save"), 0);
    for (const char* copy : {"beyond1.sqlite", "beyond2.sqlite"})
        std::filesystem::copy_file(whole, run.dir / copy);
    const struct {
        const char *save, *archive;
    } cases[] = {{"keyframe.save", "cut.sqlite"}, {"keyframe.save", "beyond1.sqlite"}, {"within.save", "beyond2.sqlite"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.save) + " into " + c.archive);
        ASSERT_EQ(run.Run(std::string("--load ") + c.save + " --archive " + c.archive), 0)
            << run.dir.ReadText("stderr.txt");
        const std::string path = (run.dir / c.archive).string();
        for (const char* table : ROW_TABLES)
            EXPECT_EQ(Rows(path, table), Rows(whole, table)) << table;
        const std::string identity = "SELECT seed, generations, program, parameters, fork_seed, fork_generation,"
                                     " parent_parameters, planted FROM run";
        EXPECT_EQ(Query(path, identity), Query(whole, identity));
    }
    EXPECT_EQ(Query(whole, "SELECT generation FROM keyframe"), "1\n9\n17\n");
}

// A resume or a fork into a new archive records the generations it ran
// itself, from the first whose start it has (F + 1): their rows as the run
// has them, and a first keyframe of that start that keeps the statistics of
// generations 1 ... F, which no row holds; later keyframes are the
// uninterrupted run's but for those lines.
TEST(Archive, AResumeOrAForkIntoANewArchiveHoldsTheGenerationsItRan)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--generations 12 --archive whole.sqlite"), 0) << run.dir.ReadText("stderr.txt");
    const std::string whole = (run.dir / "whole.sqlite").string();
    ASSERT_EQ(run.Run("--generations 12 --frames " + std::to_string(EndFrame(whole, 5)) + " --save g5.save"), 0);
    ASSERT_EQ(run.Run("--generations 12 --frames " + std::to_string(EndFrame(whole, 5) + 3000) + " --save m.save"), 0);
    ASSERT_EQ(run.Run("--load g5.save --archive resumed.sqlite"), 0) << run.dir.ReadText("stderr.txt");
    ASSERT_EQ(run.Run("--load m.save --archive within.sqlite"), 0) << run.dir.ReadText("stderr.txt");
    ASSERT_EQ(run.Run("--load g5.save --set mutation=2 --archive fork.sqlite --stats fork.csv"), 0)
        << run.dir.ReadText("stderr.txt");
    const std::string statistics = "generationStatistics ";
    const struct {
        const char* archive;
        std::uint32_t first;
        const char* keyframes;
    } cases[] = {{"resumed.sqlite", 6, "6\n9\n"}, {"within.sqlite", 7, "7\n9\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const std::string path = (run.dir / c.archive).string();
        const std::string from = " WHERE generation >= " + std::to_string(c.first);
        EXPECT_EQ(Query(path, "SELECT MIN(generation), MAX(generation) FROM generation"),
                  std::to_string(c.first) + "|12\n");
        for (const char* table : {"generation", "creature", "fin", "outside_change"})
            EXPECT_EQ(Query(path, std::string("SELECT * FROM ") + table), Query(whole, std::string("SELECT * FROM ") + table + from))
                << table;
        EXPECT_EQ(Query(path, "SELECT generation FROM keyframe"), c.keyframes);
        const auto [kept, rest] = SplitLines(KeyframeOf(path, c.first), statistics);
        EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), c.first - 1);
        const std::string last = kept.substr(kept.rfind('\n', kept.size() - 2) + 1);
        EXPECT_EQ(last.rfind(statistics + std::to_string(c.first - 2) + " ", 0), 0u) << last;
        const auto [later, laterRest] = SplitLines(KeyframeOf(path, 9), statistics);
        EXPECT_EQ(std::count(later.begin(), later.end(), '\n'), c.first - 1);
        EXPECT_EQ(laterRest, KeyframeOf(whole, 9));
    }
    // The fork's rows are its own (its statistics file's), its first keyframe
    // the same world as the resume's under the fork's parameters.
    const std::string fork = (run.dir / "fork.sqlite").string();
    std::istringstream csv(run.dir.ReadText("fork.csv"));
    std::string line, fromCsv;
    std::getline(csv, line);
    while (std::getline(csv, line)) {
        std::istringstream fields(line);
        std::string field, row;
        // The whole-number columns: generation, steps, end_step, finished, dead and parents.
        for (int column = 0; column < 9 && std::getline(fields, field, ','); ++column)
            if (column < 5 || column == 8)
                row += (column ? "|" : "") + field;
        if (std::stoul(row) > 5)
            fromCsv += row + "\n";
    }
    EXPECT_EQ(Query(fork, "SELECT generation, steps, end_step, finished, dead, parents FROM generation"), fromCsv);
    EXPECT_NE(Query(fork, "SELECT * FROM creature"),
              Query(whole, "SELECT * FROM creature WHERE generation > 5"));
    const auto withoutRun = [](const std::string& text) {
        std::string kept;
        std::istringstream lines(text);
        for (std::string l; std::getline(lines, l);)
            if (l.rfind("parameters ", 0) != 0 && l.rfind("fork ", 0) != 0)
                kept += l + "\n";
        return kept;
    };
    const std::string forkStart = KeyframeOf(fork, 6);
    EXPECT_NE(forkStart.find("\nfork "), std::string::npos);
    EXPECT_EQ(withoutRun(forkStart), withoutRun(KeyframeOf((run.dir / "resumed.sqlite").string(), 6)));
    EXPECT_NE(forkStart, KeyframeOf((run.dir / "resumed.sqlite").string(), 6));
}

// What an archive a run left however it ended must be: a file that checks
// out, generations 1 ... N without gaps with 64 creatures each, a keyframe of
// generation 1 and none past N + 1, and its last generation replayed as it
// ran. Returns N.
std::uint32_t ExpectAWholeArchive(const std::string& path)
{
    EXPECT_EQ(Query(path, "PRAGMA integrity_check"), "ok\n");
    const std::uint32_t ended = Number(Query(path, "SELECT COUNT(*) FROM generation"));
    if (ended == 0)
        return 0;
    EXPECT_EQ(Query(path, "SELECT MIN(generation), MAX(generation) FROM generation"),
              "1|" + std::to_string(ended) + "\n");
    EXPECT_EQ(Query(path, "SELECT COUNT(*) FROM creature"), std::to_string(64 * ended) + "\n");
    EXPECT_EQ(Query(path, "SELECT MIN(generation) FROM keyframe"), "1\n");
    EXPECT_EQ(Query(path, "SELECT COUNT(*) FROM keyframe WHERE generation > " + std::to_string(ended + 1)), "0\n");
    ReplayStart start;
    std::string error;
    EXPECT_TRUE(ReadReplayStart(path.c_str(), ended, start, error)) << error;
    if (!error.empty())
        return ended;
    CWorld replay;
    StartReplay(start, ended, replay);
    while (replay.generation < ended)
        replay.Step(WorldControls{});
    EXPECT_EQ(std::to_string(replay.statistics.generations.back().finished) + "\n",
              Query(path, "SELECT finished FROM generation WHERE generation = " + std::to_string(ended)));
    return ended;
}

// One writer at a time: a second one stops before it starts, in one line,
// and touches nothing; the lock ends with its holder, however the holder ends.
TEST(Archive, OneRunWritesAnArchiveAtATime)
{
    ProgramRun run;
    const std::string path = (run.dir / "a.sqlite").string();
    {
        CFileLock held;
        bool busy = false;
        std::string error;
        ASSERT_TRUE(held.TryLock(path + ARCHIVE_LOCK_SUFFIX, busy, error)) << error;
        EXPECT_EQ(run.Run("--frames 1 --archive a.sqlite --stats s.csv"), 2);
        EXPECT_EQ(run.dir.ReadText("stderr.txt"), "swimlab: cannot write the archive " + path + ": another run is writing it\n");
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_FALSE(std::filesystem::exists(run.dir / "s.csv"));
    }
    // Two at once: one writes, the other is refused, and the archive is the one run's.
    const std::string both = "cd '" + run.dir.path.string() + "' && { for seed in 3 4; do '" SWIMLAB_BINARY
                             "' --headless --seed $seed --generations 3 --archive b.sqlite >/dev/null 2>err$seed.txt &"
                             " done; wait; }";
    std::system(both.c_str());
    const std::string errors = run.dir.ReadText("err3.txt") + run.dir.ReadText("err4.txt");
    const std::string b = (run.dir / "b.sqlite").string();
    EXPECT_TRUE(errors == "swimlab: cannot write the archive " + b + ": another run is writing it\n" ||
                errors.find("it holds a run already (seed ") != std::string::npos)
        << errors;
    const std::string seed = Query(b, "SELECT seed FROM run");
    ASSERT_TRUE(seed == "3\n" || seed == "4\n") << seed;
    EXPECT_EQ(run.dir.ReadText(seed == "3\n" ? "err3.txt" : "err4.txt"), "");
    EXPECT_EQ(ExpectAWholeArchive(b), 3u);
}

#ifndef _WIN32
// Writers killed (SIGKILL) at random moments leave archives that are whole
// up to their last generation and replay it, and leave no lock held: the
// next run is refused for what the archive holds, not as a second writer.
TEST(Archive, AWriterKilledAtAnyMomentLeavesAWholeArchive)
{
    constexpr int KILLS = 12;
    constexpr int LONGEST_DELAY_MS = 700; // a default run breeds its 20 generations in about that
    TempFolder dir;
    std::random_device random;
    std::string command = "cd '" + dir.path.string() + "' && {";
    std::vector<int> delays;
    for (int k = 0; k < KILLS; ++k) {
        delays.push_back(static_cast<int>(random() % LONGEST_DELAY_MS));
        const std::string n = std::to_string(k);
        command += " ( '" SWIMLAB_BINARY "' --headless --generations 1000 --archive " + n +
                   ".sqlite >/dev/null 2>&1 & pid=$!; sleep " + std::to_string(delays.back() / 1000.0) +
                   "; kill -9 $pid; wait $pid ) &";
    }
    command += " wait; }";
    std::system(command.c_str());
    ProvideProgramData(dir);
    for (int k = 0; k < KILLS; ++k) {
        SCOPED_TRACE("killed after " + std::to_string(delays[static_cast<std::size_t>(k)]) + " ms");
        const std::string name = std::to_string(k) + ".sqlite";
        const std::filesystem::path path = dir / name;
        // Killed before it made the archive, the run leaves none. A killed
        // writer's log is recovered by the first connection that may write,
        // as the program's readers open it; Query's read-only one cannot.
        if (std::filesystem::exists(path)) {
            sqlite3* db = nullptr;
            EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
            ExpectAWholeArchive(path.string());
        }
        // The next writer of the same files, lock file and all.
        const int status = RunProgramIn(dir.path, "--headless --frames 1 --archive " + name + " 2>stderr.txt");
        const std::string error = dir.ReadText("stderr.txt");
        EXPECT_EQ(error.find("another run is writing it"), std::string::npos) << error;
        EXPECT_TRUE(status == 0 || error.find("it holds a run already (seed 1)") != std::string::npos) << error;
    }
}

// A file size limit (as a full disk) stops the archive at a generation, told
// in one line, and the run goes on to exit 1 (no SIGXFSZ: nothing in the
// test's shell ignores it). The archive holds every generation before the
// failure, whole. A limit the new archive cannot even start in stops the
// program before start-up, the archive not made.
TEST(Archive, AFileSizeLimitLeavesTheArchiveWholeUpToItsLastGeneration)
{
    ProgramRun run;
    const std::string path = (run.dir / "a.sqlite").string();
    const std::string limited = "cd '" + run.dir.path.string() + "' && ulimit -f ";
    const std::string program = " && '" SWIMLAB_BINARY "' --headless --generations 60 --archive a.sqlite --save end.save"
                                " >stdout.txt 2>stderr.txt";
    int status = std::system((limited + "1000" + program).c_str()); // 512 KB
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), EXIT_OUTPUT_FAILED);
    EXPECT_EQ(run.dir.ReadText("stderr.txt"),
              "swimlab: cannot write the archive " + path +
                  ": disk I/O error (a write failed: no room on the disk, or the file at its size limit)\n");
    EXPECT_GE(ExpectAWholeArchive(path), 2u);
    EXPECT_LT(Number(Query(path, "SELECT COUNT(*) FROM generation")), 60u);
    // The run went on to its end, and its save (smaller than the limit) was written.
    EXPECT_NE(run.dir.ReadText("stdout.txt").find("play begins"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(run.dir / "end.save"));

    std::filesystem::remove(path);
    status = std::system((limited + "1" + program).c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(run.dir.ReadText("stderr.txt").rfind("swimlab: cannot write the archive " + path + ": disk I/O error", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(path));
}
#endif

// The creature rows are the run's own, checked against the saves the run
// makes at the end of each generation (which hold every creature's genome
// and both parents, in order) and against the breeding's rules: the ranks
// are a ranking by finish time, finishers first, and every parent is of the
// pool of the best the generation row names. Over seeds and parameter sets.
TEST(Archive, TheCreatureRowsAreTheRunsOwn)
{
    const struct {
        std::uint32_t seed;
        const char* settings;
    } runs[] = {{1, ""}, {24, ""}, {27, "--set population=20 --set mutation=3"}, {4294967295u, "--set parent_share=1"}};
    constexpr std::uint32_t GENERATIONS = 4;
    std::vector<std::future<void>> checks;
    for (const auto& r : runs)
        checks.push_back(std::async(std::launch::async, [r] {
            const std::string trace = "seed " + std::to_string(r.seed) + " " + r.settings;
            ProgramRun run;
            const std::string common = "--seed " + std::to_string(r.seed) + " --generations " +
                                       std::to_string(GENERATIONS) + " " + r.settings;
            ASSERT_EQ(run.Run(common + " --archive a.sqlite"), 0) << trace << run.dir.ReadText("stderr.txt");
            const std::string path = (run.dir / "a.sqlite").string();
            EXPECT_EQ(Query(path, "SELECT COUNT(*) FROM creature c JOIN generation g USING (generation) GROUP BY"
                                  " generation HAVING COUNT(DISTINCT rank) != COUNT(*) OR MIN(rank) != 1 OR"
                                  " MAX(rank) != COUNT(*)"),
                      "")
                << trace;
            EXPECT_EQ(Query(path, "SELECT a.id, b.id FROM creature a JOIN creature b USING (generation) WHERE a.rank <"
                                  " b.rank AND (b.finished > a.finished OR (a.finished AND b.finished AND"
                                  " a.finish_time > b.finish_time))"),
                      "")
                << trace;
            EXPECT_EQ(Query(path, "SELECT c.id FROM creature c JOIN creature p ON p.id IN (c.parent_a, c.parent_b)"
                                  " JOIN generation g ON g.generation = p.generation WHERE p.rank > g.parents"),
                      "")
                << trace;
            EXPECT_EQ(Query(path, "SELECT id FROM creature c WHERE fin_firings != (SELECT TOTAL(fire_count) FROM fin f"
                                  " WHERE f.creature = c.id)"),
                      "")
                << trace;
            for (std::uint32_t g = 1; g < GENERATIONS; ++g) {
                ASSERT_EQ(run.Run(common + " --frames " + std::to_string(EndFrame(path, g)) + " --save s.save"), 0);
                std::istringstream lines(run.dir.ReadText("s.save"));
                std::string line, parents, archived, genomes;
                std::uint32_t creature = 0;
                while (std::getline(lines, line)) {
                    std::istringstream words(line);
                    std::string record, word, id, a, b;
                    std::uint32_t index = 0, idG = 0, idI = 0, aG = 0, aI = 0, bG = 0, bI = 0;
                    words >> record >> index;
                    if (record == "lineage" && words >> word >> idG >> idI >> word >> aG >> aI >> bG >> bI)
                        parents += std::to_string(idG) + "." + std::to_string(idI) + "|" + std::to_string(aG) + "." +
                                   std::to_string(aI) + "|" + std::to_string(bG) + "." + std::to_string(bI) + "\n";
                    float red = 0, green = 0, blue = 0, alpha = 0, size = 0;
                    if (record == "creature" && words >> word >> red >> green >> blue >> alpha >> word >> size) {
                        creature = index;
                        genomes += std::to_string(index) + " " + std::to_string(red) + " " + std::to_string(green) +
                                   " " + std::to_string(blue) + " " + std::to_string(size) + "\n";
                    }
                    float angle = 0, power = 0;
                    std::string angleWord, powerWord;
                    if (record == "member") {
                        std::istringstream fields(line);
                        std::string field;
                        while (fields >> field) {
                            if (field == "angle")
                                fields >> angle;
                            if (field == "power")
                                fields >> power;
                        }
                        genomes += std::to_string(creature) + " fin " + std::to_string(angle) + " " +
                                   std::to_string(power) + "\n";
                    }
                }
                const std::string next = std::to_string(g + 1);
                ASSERT_NE(parents, "") << trace;
                ASSERT_NE(genomes.find(" fin "), std::string::npos) << trace;
                EXPECT_EQ(Query(path, "SELECT id, parent_a, parent_b FROM creature WHERE generation = " + next +
                                          " ORDER BY idx"),
                          parents)
                    << trace << " generation " << next;
                std::string rows;
                for (const std::string& row :
                     {Query(path, "SELECT idx, red, green, blue, size, idx * 100 FROM creature WHERE generation = " + next +
                                      " UNION ALL SELECT c.idx, 'fin', f.angle, f.power, NULL, c.idx * 100 + 1 + f.idx"
                                      " FROM fin f JOIN creature c ON c.id = f.creature AND c.generation = f.generation"
                                      " WHERE f.generation = " + next + " ORDER BY 6")}) {
                    std::istringstream rowLines(row);
                    for (std::string r; std::getline(rowLines, r);) {
                        std::istringstream columns(r);
                        std::vector<std::string> c;
                        for (std::string v; std::getline(columns, v, '|');)
                            c.push_back(v);
                        rows += c[1] == "fin" ? c[0] + " fin " + std::to_string(std::stof(c[2])) + " " +
                                                    std::to_string(std::stof(c[3])) + "\n"
                                              : c[0] + " " + std::to_string(std::stof(c[1])) + " " +
                                                    std::to_string(std::stof(c[2])) + " " +
                                                    std::to_string(std::stof(c[3])) + " " +
                                                    std::to_string(std::stof(c[4])) + "\n";
                    }
                }
                EXPECT_EQ(rows, genomes) << trace << " generation " << next;
            }
        }));
    for (auto& check : checks)
        check.get();
}

// Generative: over seeds and two parameter sets, for a run's archive and for
// a resume and a fork of it into new archives, the start of each keyframe's
// generation and of one a keyframe is generations away from, replayed
// (--replay G), is the state dump of the run itself at that generation's start.
TEST(Archive, EveryArchiveReplaysTheStartsOfItsGenerationsAsTheRunHadThem)
{
    constexpr std::uint32_t GENERATIONS = 10;
    constexpr std::uint32_t FORKED_AFTER = 3; // into new archives: generations 4 ... 10, keyframes 4 and 9
    const std::uint32_t seeds[] = {1, 2, 24, 26, 27, 4294967295u};
    const char* const parameterSets[] = {"", "--set population=24 --set mutation=3 --set steps=4000"};
    std::vector<std::future<void>> checks;
    for (const std::uint32_t seed : seeds)
        for (const char* parameters : parameterSets)
            checks.push_back(std::async(std::launch::async, [seed, parameters] {
                const std::string trace = "seed " + std::to_string(seed) + " " + parameters;
                ProgramRun run;
                const std::string common = "--seed " + std::to_string(seed) + " --generations " +
                                           std::to_string(GENERATIONS) + " " + parameters;
                ASSERT_EQ(run.Run(common + " --archive a.sqlite"), 0) << trace << run.dir.ReadText("stderr.txt");
                const std::string whole = (run.dir / "a.sqlite").string();
                const std::string fork = "--load g.save --set fin_mutation=0.5";
                ASSERT_EQ(run.Run(common + " --frames " + std::to_string(EndFrame(whole, FORKED_AFTER)) + " --save g.save"), 0);
                ASSERT_EQ(run.Run("--load g.save --archive resumed.sqlite"), 0) << trace << run.dir.ReadText("stderr.txt");
                ASSERT_EQ(run.Run(fork + " --archive fork.sqlite"), 0) << trace << run.dir.ReadText("stderr.txt");
                const std::string forked = (run.dir / "fork.sqlite").string();
                // The run that made an archive, to the start of generation g: frames counted from its start.
                const struct {
                    const char* archive;
                    std::string original;
                    std::uint32_t start; // frames before the original's own first turn
                    std::vector<std::uint32_t> generations;
                } archives[] = {
                    {"a.sqlite", common, 0, {1, 5, 9}},
                    {"resumed.sqlite", "--load g.save", EndFrame(whole, FORKED_AFTER), {4, 6, 9}},
                    {"fork.sqlite", fork, EndFrame(whole, FORKED_AFTER), {4, 6, 9}},
                };
                for (const auto& a : archives)
                    for (const std::uint32_t g : a.generations) {
                        SCOPED_TRACE(trace + " " + a.archive + " generation " + std::to_string(g));
                        // (A new archive has no row of the generation it starts after: the run it continues has.)
                        const std::uint32_t end =
                            EndFrame(g - 1 <= FORKED_AFTER ? whole : (run.dir / a.archive).string(), g - 1);
                        ASSERT_TRUE(end >= a.start && (g == 1 || end > 0));
                        ASSERT_EQ(run.Run(a.original + " --frames " + std::to_string(end - a.start) +
                                          " --dump-state original.txt"),
                                  0);
                        ASSERT_EQ(run.Run(std::string("--replay ") + a.archive + " --generation " + std::to_string(g) +
                                          " --frames 0 --dump-state replay.txt"),
                                  0)
                            << run.dir.ReadText("stderr.txt");
                        EXPECT_EQ(run.dir.ReadText("replay.txt"), run.dir.ReadText("original.txt"));
                    }
                EXPECT_NE(Query(forked, "SELECT * FROM creature"), Query(whole, "SELECT * FROM creature WHERE generation > 3"));
            }));
    for (auto& check : checks)
        check.get();
}

// tools/sweep --archive merges the seeds' archives into one, keyed by seed.
TEST(Archive, TheSweepMergesTheSeedsArchivesKeyedBySeed)
{
    TempFolder dir;
    const std::string command = "cd '" + dir.path.string() + "' && SWIMLAB='" SWIMLAB_BINARY "' '" SWIMLAB_SOURCE_DIR
                                "/tools/sweep' --seeds 3-4 --generations 2 --out out --archive >stdout.txt 2>stderr.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << dir.ReadText("stderr.txt");
    const std::string merged = (dir / "out" / "all.sqlite").string();
    EXPECT_EQ(Query(merged, "SELECT seed, COUNT(*) FROM creature GROUP BY seed"), "3|128\n4|128\n");
    EXPECT_EQ(Query(merged, "SELECT seed, generations FROM run ORDER BY seed"), "3|2\n4|2\n");
    EXPECT_EQ(Query(merged, "SELECT seed, generation, finished FROM generation WHERE seed = 4"),
              Query((dir / "out" / "seed-4.sqlite").string(), "SELECT 4, generation, finished FROM generation"));
    // The merge is marked as one, and a seed's archive of another version is refused by name.
    EXPECT_EQ(Query(merged, "PRAGMA application_id; PRAGMA user_version"), "1398230093\n2\n");
    Change((dir / "out" / "seed-4.sqlite").string(), "PRAGMA user_version = 3");
    const std::string mergeOnly = "cd '" + dir.path.string() + "' && '" SWIMLAB_SOURCE_DIR
                                  "/tools/sweep' --seeds 3-4 --generations 2 --out out --archive --merge-only"
                                  " >stdout.txt 2>stderr.txt";
    EXPECT_NE(std::system(mergeOnly.c_str()), 0);
    EXPECT_EQ(dir.ReadText("stderr.txt"), "sweep: seed 4: " + (dir / "out" / "seed-4.sqlite").string() +
                                              " was written by a newer Swimlab (archive version 3; this one reads 2)\n"
                                              "sweep: failed; no all.csv written and no all.sqlite\n");
    EXPECT_FALSE(std::filesystem::exists(merged));
}

// A new archive holds Swimlab's application id and the schema's version; one
// of another application or version is refused by name by the readers and the
// writer and stays as it was, and one written before both were set (0, 0)
// replays and is continued as before.
TEST(Archive, AnArchiveOfAnotherApplicationOrVersionIsRefusedByName)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--generations 4 --frames 24000 --archive a.sqlite --save g2.save"), 0);
    EXPECT_EQ(Query((run.dir / "a.sqlite").string(), "PRAGMA application_id; PRAGMA user_version"), "1398230082\n2\n");
    const struct {
        std::string sql, expected;
    } cases[] = {
        {"PRAGMA application_id = 7", "it is not a Swimlab archive (application id 7)"},
        {"PRAGMA application_id = 0", "it is not a Swimlab archive (application id 0)"},
        {"PRAGMA application_id = 1398230093", "it is not a Swimlab archive (application id 1398230093)"}, // a sweep's merge
        {"PRAGMA user_version = 3", "it was written by a newer Swimlab (archive version 3; this one reads 2)"},
        {"PRAGMA user_version = 1", "it was written by an older Swimlab (archive version 1; this one reads 2)"},
    };
    const std::string path = (run.dir / "c.sqlite").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        std::filesystem::copy_file((run.dir / "a.sqlite").string(), path, std::filesystem::copy_options::overwrite_existing);
        Change(path, c.sql);
        const std::string before = run.dir.Read("c.sqlite");
        EXPECT_EQ(run.Run("--replay c.sqlite --generation 2 --frames 1"), 2);
        EXPECT_EQ(run.dir.ReadText("stderr.txt"), "swimlab: cannot replay " + path + ": " + c.expected + "\n");
        EXPECT_EQ(run.Run("--load g2.save --frames 1 --archive c.sqlite"), 2);
        EXPECT_EQ(run.dir.ReadText("stderr.txt"), "swimlab: cannot write the archive " + path + ": " + c.expected + "\n");
        EXPECT_EQ(run.dir.Read("c.sqlite"), before);
    }
    std::filesystem::copy_file((run.dir / "a.sqlite").string(), path, std::filesystem::copy_options::overwrite_existing);
    Change(path, "PRAGMA application_id = 0; PRAGMA user_version = 0");
    EXPECT_EQ(run.Run("--replay c.sqlite --generation 2 --frames 1"), 0) << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(run.Run("--load g2.save --frames 12000 --archive c.sqlite"), 0) << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(Query(path, "SELECT COUNT(*) FROM generation; PRAGMA application_id; PRAGMA user_version"), "3\n0\n0\n");
}

#else

// Without SQLite the archive options are refused in one line.
TEST(Archive, ABuildWithoutSqliteRefusesTheArchiveInOneLine)
{
    ProgramRun run;
    EXPECT_EQ(run.Run("--archive a.sqlite --frames 1"), 2);
    EXPECT_EQ(run.dir.ReadText("stderr.txt"),
              "swimlab: --archive needs SQLite, which this build of the program does not have\n");
    EXPECT_EQ(run.Run("--replay a.sqlite --generation 1 --frames 1"), 2);
    EXPECT_EQ(run.dir.ReadText("stderr.txt"),
              "swimlab: --replay needs SQLite, which this build of the program does not have\n");
}

#endif

} // namespace
