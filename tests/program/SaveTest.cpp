// Saves and resumed runs of the real program, headless: a run stopped at a
// turn, saved and loaded goes on exactly as one that never stopped; bad saves
// are refused before anything starts; --seed and --generations.
#include "app/SaveFile.h"
#include "engine/services/Version.h"
#include "tests/support/Hash.h"
#include "tests/support/Picture.h"
#include "tests/support/Pinned.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The events of a script up to turn k, and those after it renumbered from 1.
std::string ScriptUpTo(const std::string& script, long k, bool after)
{
    std::istringstream lines(script);
    std::string line, out;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        long turn = 0;
        std::string rest;
        words >> turn;
        std::getline(words, rest);
        if (!after && turn <= k)
            out += line + "\n";
        else if (after && turn > k)
            out += std::to_string(turn - k) + rest + "\n";
    }
    return out;
}

std::string FirstLineStarting(const std::string& text, const std::string& prefix)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(prefix, 0) == 0)
            return line;
    return {};
}

struct ResumeCase {
    const char* name;
    std::string script; // for the whole run, turns from its start
    long k;             // the turn after which the run is saved
    long n;             // the turn at which both runs close; a drawn turn
    const char* worldAtK; // fields the save must show at k, proving the case is what it says
};

void PrintTo(const ResumeCase& c, std::ostream* out) { *out << c.name; }

class Resume : public testing::TestWithParam<ResumeCase> {};

// 0 → n uninterrupted against 0 → k, save, load, k → n: the same state dump,
// the same last frame, the same progress lines, the same statistics file
// (the resumed one starts with the saved generations); and the save read and
// written again at once gives the same bytes.
TEST_P(Resume, ALoadedRunGoesOnExactlyAsOneThatNeverStopped)
{
    const ResumeCase& c = GetParam();
    ProgramRun whole, first, rest, again;
    const std::string outputs = " --dump-state state.txt --screenshot shot.png --stats stats.csv";
    ASSERT_EQ(whole.Run("--frames " + std::to_string(c.n) + outputs, c.script), 0);
    ASSERT_EQ(first.Run("--frames " + std::to_string(c.k) + " --save k.save --stats stats.csv",
                        ScriptUpTo(c.script, c.k, false)),
              0);
    const std::string save = first.dir.Read("k.save");
    ASSERT_EQ(save.rfind("swimlab-save 2\n", 0), 0u);
    EXPECT_NE(FirstLineStarting(save, "world ").find(c.worldAtK), std::string::npos)
        << FirstLineStarting(save, "world ");

    rest.dir.Write("k.save", save);
    ASSERT_EQ(rest.Run("--load k.save --frames " + std::to_string(c.n - c.k) + outputs,
                       ScriptUpTo(c.script, c.k, true)),
              0)
        << rest.dir.ReadText("stderr.txt");
    EXPECT_EQ(rest.dir.Read("state.txt"), whole.dir.Read("state.txt"));
    EXPECT_TRUE(rest.dir.Read("shot.png") == whole.dir.Read("shot.png")) << "the last frames differ";
    EXPECT_EQ(first.dir.ReadText("stdout.txt") + rest.dir.ReadText("stdout.txt"), whole.dir.ReadText("stdout.txt"));
    EXPECT_EQ(rest.dir.ReadText("stats.csv"), whole.dir.ReadText("stats.csv"));

    again.dir.Write("k.save", save);
    ASSERT_EQ(again.Run("--load k.save --frames 0 --save again.save --stats stats.csv"), 0);
    EXPECT_TRUE(again.dir.Read("again.save") == save) << "a save loaded and saved again changed";
    // With no turn run, the statistics file still holds the saved history.
    EXPECT_EQ(again.dir.ReadText("stats.csv"), first.dir.ReadText("stats.csv"));
}

// The statistics overlay, shown with F1, stays shown across the load.
const std::string PAN_AND_ZOOM = "1 cursor 100 100\n30 button 0 down\n31 cursor 300 200\n40 wheel 240\n"
                                 "50 button 0 up\n60 key 59 down\n61 key 59 up\n";
// Play from turn 1; every creature starts at the centre, where the cursor
// picks one up with the right button and drags it across k.
const std::string DRAG_IN_PLAY = "1 key 1 down\n2 key 1 up\n10 cursor 400 300\n20 button 1 down\n"
                                 "25 cursor 420 280\n35 cursor 500 250\n45 button 1 up\n50 cursor 100 100\n";

INSTANTIATE_TEST_SUITE_P(
    Save, Resume,
    testing::Values(ResumeCase{"InsideAGeneration", PAN_AND_ZOOM, 5000, 6000, "generation 0 step 5000"},
                    ResumeCase{"AtAGenerationsLastTurn", "", 11999, 12480, "generation 0 step 11999"},
                    ResumeCase{"WhenTheGenerationEnds", "", 12000, 12480, "generation 1 step 0"},
                    ResumeCase{"AtTheFirstTurnOfTheNext", "", 12001, 12480, "generation 1 step 1"},
                    ResumeCase{"InPlayWithACreatureHeld", DRAG_IN_PLAY, 30, 60, "grabbedIndex 0"},
                    // Space, held across k, must not count as pressed again after the load.
                    ResumeCase{"Paused", "100 key 57 down\n160 key 57 up\n200 key 57 down\n201 key 57 up\n", 150,
                               400, "paused 1"}),
    [](const testing::TestParamInfo<ResumeCase>& info) { return std::string(info.param.name); });

// F5 saves the state after its turn as swimlab-<turn>.save in the start
// folder, the very bytes --save writes there; a run loaded from it names its
// own F5 saves by the run's turns, not the process's.
TEST(Save, F5WritesTheSameSaveAsSaveAtThatTurnAndResumedRunsCountOn)
{
    const std::string script = "700 key 63 down\n701 key 63 up\n";
    ProgramRun pressed, closed, resumed;
    ASSERT_EQ(pressed.Run("--frames 720", script), 0);
    ASSERT_EQ(closed.Run("--frames 700 --save here.save", script), 0);
    const std::string save = pressed.dir.Read("swimlab-700.save");
    ASSERT_FALSE(save.empty());
    EXPECT_TRUE(save == closed.dir.Read("here.save"));
    EXPECT_NE(FirstLineStarting(save, "keyboard ").find("keys 1 63"), std::string::npos);

    resumed.dir.Write("swimlab-700.save", save);
    ASSERT_EQ(resumed.Run("--load swimlab-700.save --frames 60", "1 key 63 up\n50 key 63 down\n"), 0);
    EXPECT_TRUE(std::filesystem::exists(resumed.dir / "swimlab-750.save"));
    EXPECT_NE(FirstLineStarting(resumed.dir.Read("swimlab-750.save"), "run ").find("turn 750"), std::string::npos);
}

// After F5 its save's name shows over the frames of the next 120 turns
// (headless), and says so on stdout; the frames before and after are those
// of a run without F5. In play from turn 1 every turn is drawn.
TEST(Save, F5ShowsTheSavesNameForTheNextTurnsOnly)
{
    const std::string f5 = "3 key 63 down\n4 key 63 up\n";
    ProgramRun pressed, plain;
    for (const long turns : {2L, 123L, 124L}) {
        const std::string arguments = "--generations 0 --frames " + std::to_string(turns) + " --screenshot " +
                                      std::to_string(turns) + ".png";
        ASSERT_EQ(pressed.Run(arguments, f5), 0) << turns;
        ASSERT_EQ(plain.Run(arguments), 0) << turns;
    }
    EXPECT_EQ(pressed.dir.ReadText("stdout.txt"), "play begins after 0 steps\nSaved swimlab-3.save\n");
    EXPECT_TRUE(pressed.dir.Read("2.png") == plain.dir.Read("2.png"));
    EXPECT_TRUE(pressed.dir.Read("124.png") == plain.dir.Read("124.png")) << "the message outlasts its turns";
    const Picture shown((pressed.dir / "123.png").string()), without((plain.dir / "123.png").string());
    ASSERT_TRUE(shown.Loaded() && without.Loaded());
    // Every changed pixel lies in the message's panel, centred low on the screen.
    int changed = 0, outside = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            if (shown.At(x, y) != without.At(x, y)) {
                ++changed;
                outside += x < 250 || x >= 550 || y < 450 || y >= 570 ? 1 : 0;
            }
    constexpr int PANEL_PIXELS = 150 * 20; // far fewer than the panel's, far more than a stray change
    EXPECT_GT(changed, PANEL_PIXELS);
    EXPECT_EQ(outside, 0);
}

#ifndef _WIN32
// A script that moves into the program's folder before starting it (./run)
// names the caller's folder: relative option paths and F5 saves lead there,
// so --load finds what F5 wrote; the log stays with the program.
TEST(Save, F5SavesWhereRelativeOptionPathsLead)
{
    ProgramRun program;
    TempFolder caller;
    caller.Write("input.txt", "3 key 63 down\n4 key 63 up\n");
    const std::string environment = "SWIMLAB_START_FOLDER='" + caller.path.string() + "' ";
    auto run = [&](const std::string& arguments) {
        const std::string command = "cd '" + program.dir.path.string() + "' && " + environment + "'" SWIMLAB_BINARY
                                    "' --headless " + arguments + " >'" + (caller / "stdout.txt").string() +
                                    "' 2>'" + (caller / "stderr.txt").string() + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(run("--frames 5 --input input.txt --screenshot shot.png --dump-state state.txt"), 0)
        << caller.ReadText("stderr.txt");
    EXPECT_EQ(caller.ReadText("stdout.txt"), "Saved swimlab-3.save\n");
    for (const char* name : {"swimlab-3.save", "shot.png", "state.txt"}) {
        EXPECT_TRUE(std::filesystem::exists(caller / name)) << name;
        EXPECT_FALSE(std::filesystem::exists(program.dir / name)) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(program.dir / "Log.txt"));
    ASSERT_EQ(run("--load swimlab-3.save --frames 1 --save=again.save"), 0) << caller.ReadText("stderr.txt");
    EXPECT_TRUE(std::filesystem::exists(caller / "again.save"));

    for (const std::string& folder : {std::string("relative"), (caller / "missing").string()}) {
        const std::string command = "cd '" + program.dir.path.string() + "' && SWIMLAB_START_FOLDER='" + folder +
                                    "' '" SWIMLAB_BINARY "' --headless --frames 1 2>'" +
                                    (caller / "stderr.txt").string() + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << folder;
        EXPECT_EQ(WEXITSTATUS(status), 2) << folder;
        EXPECT_EQ(caller.ReadText("stderr.txt"),
                  "swimlab: SWIMLAB_START_FOLDER names no folder by an absolute path: " + folder + "\n");
    }
}
#endif

// An option given with --load wins over the save: --overlay shows the overlay
// a save holds hidden; without it the save's own flag stands.
TEST(Save, AnExplicitOptionWinsOverTheSave)
{
    ProgramRun hidden, shown;
    ASSERT_EQ(hidden.Run("--frames 3 --save hidden.save"), 0);
    ASSERT_EQ(shown.Run("--frames 3 --overlay --save shown.save"), 0);
    for (ProgramRun* run : {&hidden, &shown}) {
        const std::string save = run == &hidden ? "hidden.save" : "shown.save";
        ASSERT_EQ(run->Run("--load " + save + " --frames 1 --save plain.save"), 0);
        ASSERT_EQ(run->Run("--load " + save + " --frames 1 --overlay --save asked.save"), 0);
    }
    EXPECT_NE(FirstLineStarting(hidden.dir.Read("hidden.save"), "drawing ").find("overlayShown 0"), std::string::npos);
    EXPECT_NE(FirstLineStarting(hidden.dir.Read("plain.save"), "drawing ").find("overlayShown 0"), std::string::npos);
    EXPECT_NE(FirstLineStarting(hidden.dir.Read("asked.save"), "drawing ").find("overlayShown 1"), std::string::npos);
    EXPECT_NE(FirstLineStarting(shown.dir.Read("plain.save"), "drawing ").find("overlayShown 1"), std::string::npos);
    EXPECT_NE(FirstLineStarting(shown.dir.Read("asked.save"), "drawing ").find("overlayShown 1"), std::string::npos);
}

struct BadSave {
    const char* name;
    std::string contents; // written as the file; "<dir>" makes a directory instead, "<none>" nothing
    const char* expected; // the end of the one error line
};

const std::string HEAD = "swimlab-save 1\nrun seed 1 generations 20 turn 5\nrandomSeed 9\n"
                         "world frameCounter 5 generation 0 step 5 playMode 0 paused 0 drawFlag 0 "
                         "renderFrequency 60 grabbedIndex -1\n"
                         "camera zoom 1 pan 0 0 0\nstepClock 4\n";
const std::string ONE_GOAL = "goals 1\ngoal 0 0.1 0.2 0 10000\ncreatures 64\n";
const std::string CREATURE = "creature 0 colour 1 0.5 0.75 1 size 1 weight 1 energy 9000 age 5 position 0 0 0 "
                             "velocity 0 0 0 heading 0 turnRate 0 goalIndex 0 finished 0 held 0 finishTime 3.40282347e+38 ";

void PrintTo(const BadSave& c, std::ostream* out) { *out << c.name; }

class BadSaves : public testing::TestWithParam<BadSave> {};

// Refused before the window opens: exit 2, one line naming the file, the line
// and the fault; nothing started, nothing written.
TEST_P(BadSaves, AreRefusedWithOneLineBeforeAnythingStarts)
{
    const BadSave& c = GetParam();
    ProgramRun run;
    if (c.contents == "<dir>")
        std::filesystem::create_directory(run.dir / "bad.save");
    else if (c.contents != "<none>")
        run.dir.Write("bad.save", c.contents);
    EXPECT_EQ(run.Run("--load bad.save --frames 10 --save out.save --dump-state state.txt", "1 key 63 down\n"), 2);
    // "swimlab: cannot load <the file's full path>: <expected>", one line.
    const std::string error = run.dir.ReadText("stderr.txt");
    const std::string prefix = "swimlab: cannot load ";
    const std::string end = std::string("bad.save: ") + c.expected + "\n";
    EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
    ASSERT_GE(error.size(), end.size()) << error;
    EXPECT_EQ(error.substr(error.size() - end.size()), end);
    EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
    EXPECT_FALSE(std::filesystem::exists(run.dir / "out.save"));
    EXPECT_FALSE(std::filesystem::exists(run.dir / "state.txt"));
    EXPECT_EQ(run.dir.ReadText("Log.txt").find("MainApp.cpp"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Save, BadSaves,
    testing::Values(
        BadSave{"Missing", "<none>", "No such file or directory"},
        BadSave{"ADirectory", "<dir>", "is a directory"},
        BadSave{"Empty", "", "line 1: the file is empty"},
        BadSave{"Truncated", HEAD + "goals 1\n", "line 8: the file ends early, where 'goal' was expected"},
        BadSave{"TruncatedInsideALine", HEAD + "goals 1\ngoal 0 0.1 0.2",
                "line 8: the line ends where z was expected"},
        BadSave{"AnotherVersion", "swimlab-save 3\nrun seed 1\n",
                "line 1: version '3' is not one this program reads (it reads 'swimlab-save 1' and 'swimlab-save 2')"},
        BadSave{"TheStateDump", "swimlab-state 1\nrandomSeed 1\n",
                "line 1: not a swimlab save (it begins 'swimlab-save 2')"},
        BadSave{"Garbage", std::string("\x7f\x45LF\x01\x02\x03", 7),
                "line 1: not a swimlab save (it begins 'swimlab-save 2')"},
        BadSave{"GarbageInARecord", HEAD + "goals one\n",
                "line 7: goals 'one' is not a whole number in 0 ... 4294967295"},
        BadSave{"AnUnprintableVersion", "swimlab-save \xff\n",
                "line 1: version '\\xFF' is not one this program reads (it reads 'swimlab-save 1' and 'swimlab-save 2')"},
        BadSave{"GoalsAboveTheParameters", HEAD + "goals 4\n", "line 7: goals 4 is above 3"},
        BadSave{"FewerGoalsThanCounted", HEAD + "goals 2\ngoal 0 0 0 0 1\ncreatures 64\n",
                "line 9: expected 'goal', found 'creatures'"},
        BadSave{"MoreGoalsThanCounted", HEAD + "goals 1\ngoal 0 0 0 0 1\ngoal 1 0 0 0 1\n",
                "line 9: expected 'creatures', found 'goal'"},
        BadSave{"FewerCreatures", HEAD + "goals 1\ngoal 0 0 0 0 1\ncreatures 63\n",
                "line 9: creatures 63: a population has 64"},
        BadSave{"MembersAbove16", HEAD + ONE_GOAL + CREATURE + "members 17\n", "line 10: members 17 is above 16"},
        BadSave{"FewerMembersThanCounted", HEAD + ONE_GOAL + CREATURE + "members 2\n" +
                                               "member 0 angle 1 power 1 fireCount 0 activity 0 strongWiggle 1\n" +
                                               "creature 1 colour 1 1 1 1\n",
                "line 12: expected 'member', found 'creature'"},
        BadSave{"GoalIndexOutOfRange", HEAD + ONE_GOAL +
                                           "creature 0 colour 1 1 1 1 size 1 weight 1 energy 1 age 0 position 0 0 0 "
                                           "velocity 0 0 0 heading 0 turnRate 0 goalIndex 1 finished 0\n",
                "line 10: goalIndex '1' is not a whole number in 0 ... 0"},
        BadSave{"RecordIndexOutOfOrder", HEAD + ONE_GOAL + "creature 3 colour 1\n",
                "line 10: creature 3 where creature 0 was expected"},
        BadSave{"SizeAboveTheSetters", HEAD + ONE_GOAL + "creature 0 colour 1 1 1 1 size 11\n",
                "line 10: size 11 is outside 0.200000003 ... 10"},
        BadSave{"EnergyAboveTheCap", HEAD + ONE_GOAL + "creature 0 colour 1 1 1 1 size 0.5 weight 0.5 energy 10001\n",
                "line 10: energy 10001 is outside -32 ... 10000"},
        BadSave{"PowerBelowTheSetters", HEAD + ONE_GOAL + CREATURE + "members 1\n" +
                                            "member 0 angle 1 power 0.05 fireCount 0\n",
                "line 11: power 0.0500000007 is outside 0.100000001 ... 2"},
        BadSave{"RenderFrequencyZero",
                "swimlab-save 1\nrun seed 1 generations 20 turn 5\nrandomSeed 9\n"
                "world frameCounter 5 generation 0 step 5 playMode 0 paused 0 drawFlag 0 renderFrequency 0\n",
                "line 4: renderFrequency 0 is outside 1 ... 300"},
        BadSave{"NotANumber", "swimlab-save 1\nrun seed 1 generations 20 turn 5\nrandomSeed 9\n"
                              "world frameCounter 5 generation 0 step 5 playMode 0 paused 0 drawFlag 0 "
                              "renderFrequency 60 grabbedIndex -1\ncamera zoom nan\n",
                "line 5: zoom 'nan' is not a finite number"},
        BadSave{"PanBeyondItsLimit", "swimlab-save 1\nrun seed 1 generations 20 turn 5\nrandomSeed 9\n"
                                     "world frameCounter 5 generation 0 step 5 playMode 0 paused 0 drawFlag 0 "
                                     "renderFrequency 60 grabbedIndex -1\ncamera zoom 1 pan 2e6 0 0\n",
                "line 5: pan 2000000 is outside -1000000 ... 1000000"},
        BadSave{"Infinite", HEAD + "goals 1\ngoal 0 inf 0 0 1\n", "line 8: x 'inf' is not a finite number"},
        BadSave{"AByteOrderMark", "\xEF\xBB\xBF" + HEAD,
                "line 1: the file begins with a UTF-8 byte-order mark; a save is plain ASCII text"},
        BadSave{"AHexFloat", HEAD + "goals 1\ngoal 0 0x1p-3 0 0 1\n", "line 8: x '0x1p-3' is not a number"},
        BadSave{"ANulInANumber", HEAD + "goals 1\ngoal 0 0.5" + std::string(1, '\0') + "7 0 0 1\n",
                "line 8: x '0.5\\x007' is not a number"},
        BadSave{"ATurnRateTheProgramNeverMakes", HEAD + ONE_GOAL +
                    "creature 0 colour 1 1 1 1 size 1 weight 1 energy 1 age 0 position 0 0 0 velocity 0 0 0 "
                    "heading 0 turnRate 3.4e38\n",
                "line 10: turnRate 3.39999995e+38 is outside 0 ... 0"}),
    [](const testing::TestParamInfo<BadSave>& info) { return std::string(info.param.name); });

// A real save cut short anywhere, or with its world's grabbed index beyond
// the population, is refused at the line that shows it.
TEST(Save, ACutOrInconsistentRealSaveIsRefusedAtItsLine)
{
    ProgramRun source;
    ASSERT_EQ(source.Run("--frames 100 --save k.save"), 0);
    const std::string save = source.dir.Read("k.save");
    SaveState state;
    std::string error;
    ASSERT_TRUE(ParseSave(save, state, error)) << error;

    const std::size_t cut = save.find("heights 1 7 ") + 20;
    EXPECT_FALSE(ParseSave(save.substr(0, cut), state, error));
    EXPECT_NE(error.find("the line ends where height was expected"), std::string::npos) << error;
    EXPECT_FALSE(ParseSave(save.substr(0, save.rfind("end\n")), state, error));
    EXPECT_NE(error.find("the file ends early, where 'end' was expected"), std::string::npos) << error;
    EXPECT_FALSE(ParseSave(save + "more\n", state, error));
    EXPECT_NE(error.find("unexpected text after 'end'"), std::string::npos) << error;

    std::string grabbed = save;
    grabbed.replace(grabbed.find("grabbedIndex -1"), 15, "grabbedIndex 64");
    EXPECT_FALSE(ParseSave(grabbed, state, error));
    EXPECT_EQ(error, "line 6: grabbedIndex 64 is out of range (64 creatures)"); // after run and parameters
}

// A save names the program that wrote it on its second line; saves without
// that line, as older programs wrote them, load the same.
TEST(Save, NamesTheProgramVersionWhichOlderSavesMayLack)
{
    ProgramRun source;
    ASSERT_EQ(source.Run("--frames 100 --save k.save"), 0);
    const std::string save = source.dir.Read("k.save");
    const std::string programLine = std::string("program ") + PROGRAM_VERSION + "\n";
    ASSERT_EQ(save.find(programLine), std::string("swimlab-save 2\n").size()) << save.substr(0, 100);
    SaveState withVersion, withoutVersion;
    std::string error;
    ASSERT_TRUE(ParseSave(save, withVersion, error)) << error;
    std::string older = save;
    older.erase(older.find(programLine), programLine.size());
    ASSERT_TRUE(ParseSave(older, withoutVersion, error)) << error;
    EXPECT_EQ(withoutVersion.turn, withVersion.turn);
    EXPECT_EQ(withoutVersion.frameCounter, withVersion.frameCounter);
    older.replace(older.find("grabbedIndex -1"), 15, "grabbedIndex 64");
    EXPECT_FALSE(ParseSave(older, withoutVersion, error));
    EXPECT_EQ(error, "line 5: grabbedIndex 64 is out of range (64 creatures)");
}

// Format 2 holds every creature's id and parents; a format-1 save (without
// those records) loads with unknown lineage and goes on to the same state.
TEST(Save, HoldsTheLineageWhichFormatOneSavesLack)
{
    ProgramRun source, fromOld, fromNew;
    ASSERT_EQ(source.Run("--generations 3 --frames 15000 --save k.save",
                         "1 key 209 down\n"),
              0);
    const std::string save = source.dir.Read("k.save");
    SaveState state;
    std::string error;
    ASSERT_TRUE(ParseSave(save, state, error)) << error;
    ASSERT_GE(state.generation, 1u);
    for (std::size_t i = 0; i < state.creatures.size(); ++i) {
        const CCreature& c = state.creatures[i];
        EXPECT_EQ(c.id, (CreatureId{state.generation + 1, static_cast<std::uint32_t>(i)}));
        for (const CreatureId& parent : c.parents) {
            EXPECT_EQ(parent.generation, state.generation);
            EXPECT_LT(parent.index, 64u);
        }
    }
    // Page Down lowered the render frequency on every drawn step: outside changes.
    EXPECT_FALSE(state.outsideChanges.empty());

    std::string old = save;
    old.replace(0, std::string("swimlab-save 2").size(), "swimlab-save 1");
    const std::size_t from = old.find("\nlineages ") + 1;
    old.erase(from, old.find("\ndrawing ") + 1 - from);
    SaveState oldState;
    ASSERT_TRUE(ParseSave(old, oldState, error)) << error;
    for (const CCreature& c : oldState.creatures)
        EXPECT_FALSE(c.id.Known());
    fromOld.dir.Write("k.save", old);
    fromNew.dir.Write("k.save", save);
    ASSERT_EQ(fromOld.Run("--load k.save --frames 100 --dump-state state.txt"), 0)
        << fromOld.dir.ReadText("stderr.txt");
    ASSERT_EQ(fromNew.Run("--load k.save --frames 100 --dump-state state.txt"), 0);
    EXPECT_EQ(fromOld.dir.Read("state.txt"), fromNew.dir.Read("state.txt"));

    std::string bad = save;
    const std::size_t at = bad.find("\nlineage 5 id ") + 1;
    bad.replace(at, bad.find('\n', at) - at, "lineage 5 id 2 64 parents 1 3 1 4");
    EXPECT_FALSE(ParseSave(bad, state, error));
    EXPECT_NE(error.find("index '64' is not a whole number in 0 ... 63"), std::string::npos) << error;
}

} // namespace

namespace {

// The seed and the generation count a run starts with: the defaults,
// written out, give the pinned population; another seed another one.
TEST(Seed, AnotherSeedBreedsAnotherPopulationAndTheDefaultOneThePinned)
{
    ProgramRun given, other, largest;
    ASSERT_EQ(given.Run("--seed 1 --generations 20 --frames 12000 --dump-state state.txt"), 0);
    EXPECT_EQ(Fnv1a(given.dir.Read("state.txt")), PinnedPopulationHash());
    ASSERT_EQ(other.Run("--seed 2 --frames 0 --dump-state state.txt"), 0);
    ASSERT_EQ(largest.Run("--seed 4294967295 --frames 0 --dump-state state.txt --save s.save"), 0);
    ProgramRun fresh;
    ASSERT_EQ(fresh.Run("--frames 0 --dump-state state.txt"), 0);
    EXPECT_NE(other.Record("creature 0"), fresh.Record("creature 0"));
    EXPECT_NE(other.Record("creature 0"), largest.Record("creature 0"));
    EXPECT_EQ(FirstLineStarting(largest.dir.Read("s.save"), "run "), "run seed 4294967295 generations 20 turn 0");
}

TEST(Seed, TheGenerationCountSetsWhenPlayBegins)
{
    ProgramRun two, none;
    ASSERT_EQ(two.Run("--generations 2 --frames 24001 --dump-state state.txt"), 0);
    const std::string progress = two.dir.ReadText("stdout.txt");
    EXPECT_NE(progress.find("generation 2:"), std::string::npos) << progress;
    EXPECT_EQ(progress.find("generation 3:"), std::string::npos) << progress;
    EXPECT_NE(progress.find("play begins after 24000 steps"), std::string::npos) << progress;
    EXPECT_EQ(two.Record("world").at("playMode"), "1");
    EXPECT_EQ(two.Record("world").at("generation"), "2");

    ASSERT_EQ(none.Run("--generations 0 --frames 1 --dump-state state.txt --screenshot shot.png"), 0);
    EXPECT_EQ(none.Record("world").at("playMode"), "1");
    EXPECT_EQ(none.Record("world").at("frameCounter"), "0");
    EXPECT_NE(none.dir.ReadText("stdout.txt").find("play begins after 0 steps"), std::string::npos);
}

TEST(Seed, BadValuesAndCombinationsStopBeforeAnythingStarts)
{
    const char* bad[] = {"--seed -1",          "--seed 4294967296", "--seed 12x",    "--seed",
                         "--generations 100001", "--generations -2", "--load",        "--save",
                         "--load a.save --seed 3", "--generations 4 --load a.save"};
    for (const char* arguments : bad) {
        ProgramRun run;
        EXPECT_EQ(run.Run(arguments), 2) << arguments;
        EXPECT_NE(run.dir.ReadText("stderr.txt").find("usage:"), std::string::npos) << arguments;
        EXPECT_EQ(run.dir.ReadText("Log.txt").find("MainApp.cpp"), std::string::npos) << arguments;
    }
}

} // namespace

namespace {

// Crossover's blend of two parents of the smallest size can round below it:
// these seeds breed creatures of size 0.199999988 (first in the generation
// after k). Saved then, the run loads and goes on, through the next breeding,
// as the run that never stopped.
struct SmallSizeCase {
    std::uint32_t seed;
    long k;
};

void PrintTo(const SmallSizeCase& c, std::ostream* out) { *out << "seed " << c.seed; }

class SmallestSizes : public testing::TestWithParam<SmallSizeCase> {};

TEST_P(SmallestSizes, RunsThatBreedBelowTheSmallestSizeSaveLoadAndGoOn)
{
    const SmallSizeCase& c = GetParam();
    const std::string seed = "--seed " + std::to_string(c.seed);
    const long n = c.k + 12000;
    ProgramRun whole, first, rest;
    ASSERT_EQ(whole.Run(seed + " --frames " + std::to_string(n) + " --dump-state state.txt --stats stats.csv"), 0);
    ASSERT_EQ(first.Run(seed + " --frames " + std::to_string(c.k) + " --save k.save"), 0);
    EXPECT_NE(first.dir.Read("k.save").find(" size 0.199999988 "), std::string::npos);
    rest.dir.Write("k.save", first.dir.Read("k.save"));
    ASSERT_EQ(rest.Run("--load k.save --frames 12000 --dump-state state.txt --stats stats.csv"), 0)
        << rest.dir.ReadText("stderr.txt");
    EXPECT_EQ(rest.dir.Read("state.txt"), whole.dir.Read("state.txt"));
    EXPECT_EQ(rest.dir.ReadText("stats.csv"), whole.dir.ReadText("stats.csv"));
}

INSTANTIATE_TEST_SUITE_P(Seed, SmallestSizes,
                         testing::Values(SmallSizeCase{24, 168001}, SmallSizeCase{26, 120001},
                                         SmallSizeCase{27, 132001}),
                         [](const testing::TestParamInfo<SmallSizeCase>& info) {
                             return "Seed" + std::to_string(info.param.seed);
                         });

} // namespace
