// The save reader's bounds: every numeric field of every record at its bounds
// and far beyond is either refused with one line or gives a save that loads,
// steps and loads again; and every save the program writes, however it was
// played, loads again.
#include "app/SaveFile.h"
#include "engine/services/InputDeviceSet.h"
#include "platform/InputFeed.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandaloneWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int TURNS_AFTER_LOAD = 40;

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::string Join(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + word;
    return line;
}

// Where the first line that starts with prefix begins and ends.
std::pair<std::size_t, std::size_t> LineOf(const std::string& save, const std::string& prefix)
{
    const std::size_t at = save.find("\n" + prefix);
    EXPECT_NE(at, std::string::npos) << prefix;
    const std::size_t start = at == std::string::npos ? save.size() : at + 1;
    return {start, save.find('\n', start)};
}

// The save with word `index` of the line starting with prefix replaced.
std::string WithWord(const std::string& save, const std::string& prefix, std::size_t index, const std::string& value)
{
    const auto [start, end] = LineOf(save, prefix);
    std::vector<std::string> words = Words(save.substr(start, end - start));
    EXPECT_LT(index, words.size()) << prefix;
    words[index] = value;
    return save.substr(0, start) + Join(words) + save.substr(end);
}

// The same for the word after the field's name (the n-th value after it).
std::string WithField(const std::string& save, const std::string& prefix, const std::string& name,
                      const std::string& value, std::size_t n = 0)
{
    const auto [start, end] = LineOf(save, prefix);
    const std::vector<std::string> words = Words(save.substr(start, end - start));
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i] == name)
            return WithWord(save, prefix, i + 1 + n, value);
    ADD_FAILURE() << prefix << " has no " << name;
    return save;
}

// Put in place of a world's state, stepped, written and read again.
::testing::AssertionResult LoadsAgain(const SaveState& save)
{
    static StandaloneWorld* standalone = new StandaloneWorld(); // the data stays loaded between cases
    GetInputFeed() = InputFeed{};
    RestoreSaveState(save, *standalone->world, standalone->input, &GetInputFeed());
    for (int turn = 0; turn < TURNS_AFTER_LOAD; ++turn) {
        standalone->input->UpdateAll();
        standalone->world->Step();
    }
    TempFolder dir;
    const std::string path = (dir.path / "again.save").string();
    std::string error;
    if (!WriteSaveFile(path.c_str(), *standalone->world, standalone->input, GetInputFeed(), 0, error))
        return ::testing::AssertionFailure() << "cannot write: " << error;
    SaveState again;
    if (!ReadSaveFile(path.c_str(), again, error))
        return ::testing::AssertionFailure() << "the save written after it is refused: " << error;
    return ::testing::AssertionSuccess();
}

// One line "line N: ...", printable.
bool IsOneLine(const std::string& error)
{
    if (error.rfind("line ", 0) != 0)
        return false;
    for (char c : error)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return false;
    return true;
}

// Play from a generation's end: a goal set on the creatures' start (everyone
// arrives at once), Esc (everyone arrives again), a creature held.
const std::string PLAY_AFTER_ONE_GENERATION = "12005 cursor 400 300\n12006 key 29 down\n12007 button 0 down\n"
                                              "12008 button 0 up\n12009 key 29 up\n12015 key 1 down\n"
                                              "12016 key 1 up\n12020 button 1 down\n";

const std::string& RealSave()
{
    static const std::string save = [] {
        ProgramRun run;
        EXPECT_EQ(run.Run("--generations 1 --frames 12030 --save k.save", PLAY_AFTER_ONE_GENERATION), 0);
        return run.dir.Read("k.save");
    }();
    return save;
}

struct Bound {
    const char* prefix; // the record's line
    const char* field;  // the field's name
    std::size_t n;      // which of its values
    std::string value;
    bool accepted;
};

void PrintTo(const Bound& b, std::ostream* out) { *out << b.prefix << b.field << "[" << b.n << "] " << b.value.c_str(); }

class SaveBounds : public testing::TestWithParam<Bound> {};

TEST_P(SaveBounds, AreKeptAtTheirLimits)
{
    const Bound& b = GetParam();
    SaveState state;
    std::string error;
    ASSERT_TRUE(ParseSave(RealSave(), state, error)) << error;
    const std::string save = WithField(RealSave(), b.prefix, b.field, b.value, b.n);
    const bool accepted = ParseSave(save, state, error);
    EXPECT_EQ(accepted, b.accepted) << error;
    if (accepted)
        EXPECT_TRUE(LoadsAgain(state));
    else
        EXPECT_TRUE(IsOneLine(error)) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Save, SaveBounds,
    testing::Values(
        // Whole numbers and flags, including maxima below 9, where the reader wrapped.
        Bound{"world ", "renderFrequency", 0, "300", true}, Bound{"world ", "renderFrequency", 0, "301", false},
        Bound{"world ", "renderFrequency", 0, "1", true}, Bound{"world ", "renderFrequency", 0, "0", false},
        Bound{"world ", "step", 0, "11999", true}, Bound{"world ", "step", 0, "12000", false},
        Bound{"world ", "paused", 0, "1", true}, Bound{"world ", "paused", 0, "7", false},
        Bound{"world ", "playMode", 0, "256", false}, Bound{"world ", "drawFlag", 0, "2", false},
        Bound{"drawing ", "goalBlink", 0, "255", true}, Bound{"drawing ", "goalBlink", 0, "256", false},
        Bound{"water ", "current", 0, "2", false}, Bound{"creature 0 ", "finished", 0, "9", false},
        Bound{"feed ", "buttonsWentDown", 0, "8 0 1 2 3 4 5 6 7", true}, Bound{"feed ", "buttonsWentDown", 0, "9", false},
        Bound{"feed ", "buttonsWentDown", 0, "1 99999", false}, Bound{"feed ", "buttonsWentDown", 0, "1 7", true},
        Bound{"feed ", "buttonsWentDown", 0, "1 8", false}, Bound{"feed ", "buttonsWentDown", 0, "1 9", false},
        Bound{"feed ", "keysWentDown", 0, "1 255", true}, Bound{"feed ", "keysWentDown", 0, "1 256", false},
        Bound{"feed ", "keysWentDown", 0, "2 5 5", false}, Bound{"statistics ", "playFinished", 0, "64", true},
        Bound{"statistics ", "playFinished", 0, "65", false}, Bound{"generationStatistics 0 ", "steps", 0, "0", false},
        Bound{"generationStatistics 0 ", "parents", 0, "65", false},
        // Floats at what the program can make, and beyond.
        Bound{"creature 0 ", "turnRate", 0, "3.4e38", false}, Bound{"creature 0 ", "turnRate", 0, "1e-45", false},
        Bound{"creature 0 ", "heading", 0, "-1e30", false}, Bound{"creature 0 ", "energy", 0, "-32", true},
        Bound{"creature 0 ", "energy", 0, "-32.01", false}, Bound{"creature 0 ", "position", 1, "1e30", false},
        Bound{"creature 0 ", "position", 0, "8e11", true}, Bound{"creature 0 ", "velocity", 0, "2", false},
        Bound{"creature 0 ", "velocity", 2, "-0.5", true}, Bound{"camera ", "pan", 1, "-1000000", true},
        Bound{"camera ", "pan", 1, "-1000001", false}, Bound{"stepClock", "stepClock", 0, "16777216", true},
        Bound{"stepClock", "stepClock", 0, "16777218", false}, Bound{"stepClock", "stepClock", 0, "0", false},
        Bound{"member 0 ", "angle", 0, "6.2831855", true}, Bound{"member 0 ", "angle", 0, "6.283186", false},
        Bound{"member 0 ", "angle", 0, "-0.1", false}, Bound{"member 0 ", "activity", 0, "4194304", true},
        Bound{"member 0 ", "activity", 0, "4194305", false}, Bound{"drawing ", "heldPhase", 0, "-1", false},
        Bound{"mouse ", "cursor", 0, "4294967296", true}, Bound{"mouse ", "cursor", 1, "-1e30", false},
        Bound{"generationStatistics 0 ", "meanMembers", 0, "16", true},
        Bound{"generationStatistics 0 ", "meanMembers", 0, "16.01", false},
        Bound{"generationStatistics 0 ", "meanEnergy", 0, "-1", false},
        Bound{"generationStatistics 0 ", "worstFinishTime", 0, "12000", true},
        Bound{"generationStatistics 0 ", "worstFinishTime", 0, "12001", false},
        // A fin fires at most once a step (the save's creature 0, held since, is 5 steps old).
        Bound{"member 0 ", "fireCount", 0, "5", true}, Bound{"member 0 ", "fireCount", 0, "6", false},
        // A generation's steps are the frames since the previous generation's end.
        Bound{"generationStatistics 0 ", "steps", 0, "11999", false},
        Bound{"generationStatistics 0 ", "endFrame", 0, "12001", false},
        // The first generation's sizes are at most 10, whose sums are exact.
        Bound{"generationStatistics 0 ", "meanSize", 0, "10", true},
        Bound{"generationStatistics 0 ", "meanSize", 0, "10.000001", false},
        Bound{"generationStatistics 0 ", "meanWeight", 0, "10.000001", false},
        // The clip rectangle is a client area of at most 16384 a side.
        Bound{"mouse ", "clip", 2, "16384", true}, Bound{"mouse ", "clip", 3, "16385", false},
        Bound{"mouse ", "clip", 2, "2147483647", false}, Bound{"mouse ", "clip", 0, "-2147483648", false},
        Bound{"mouse ", "clip", 0, "1", false}, Bound{"mouse ", "clip", 3, "-1", false},
        // Words that are no decimal number.
        Bound{"camera ", "zoom", 0, "0x1p-1", false}, Bound{"camera ", "zoom", 0, "infinity", false},
        Bound{"camera ", "zoom", 0, std::string("1\0", 2), false}),
    [](const testing::TestParamInfo<Bound>& info) { return "Case" + std::to_string(info.index); });

// The real save with the goal list, or creature 0's members, grown to count
// (copies of the first), the members of every later creature as they were.
std::string WithGoals(const std::string& save, std::size_t count)
{
    const std::size_t listStart = save.find("\ngoals ") + 1;
    const std::size_t goalStart = save.find('\n', listStart) + 1;
    const std::size_t goalEnd = save.find('\n', goalStart) + 1;
    const std::string values = save.substr(goalStart + 7, goalEnd - goalStart - 7); // after "goal 0 "
    std::string list = "goals " + std::to_string(count) + "\n";
    for (std::size_t i = 0; i < count; ++i)
        list += "goal " + std::to_string(i) + " " + values;
    const std::size_t creatures = save.find("\ncreatures ") + 1;
    return save.substr(0, listStart) + list + save.substr(creatures);
}

std::string WithMembers(const std::string& save, std::size_t count)
{
    const std::size_t creature = save.find("\ncreature 0 ") + 1;
    const std::size_t countAt = save.rfind(" members ", save.find('\n', creature)) + 9;
    const std::size_t firstMember = save.find('\n', creature) + 1;
    const std::size_t next = save.find("\ncreature 1 ") + 1;
    const std::string values = save.substr(firstMember + 9, save.find('\n', firstMember) + 1 - firstMember - 9);
    std::string members;
    for (std::size_t i = 0; i < count; ++i)
        members += "member " + std::to_string(i) + " " + values;
    return save.substr(0, countAt) + std::to_string(count) + "\n" + members + save.substr(next);
}

// The counts at their limits: the parameters' 3 goals (a fork's generation
// under way keeps its history's: up to the most a run may set, 8), 16 members.
TEST(SaveBounds, CountsAreKeptAtTheirLimits)
{
    SaveState state;
    std::string error;
    ASSERT_NE(RealSave().find("\ngoal 0 "), std::string::npos);
    ASSERT_TRUE(ParseSave(WithGoals(RealSave(), 3), state, error)) << error;
    EXPECT_EQ(state.goals.size(), 3u);
    EXPECT_TRUE(LoadsAgain(state));
    EXPECT_FALSE(ParseSave(WithGoals(RealSave(), 4), state, error));
    EXPECT_NE(error.find("goals 4 is above 3"), std::string::npos) << error;
    const std::size_t random = RealSave().find("\nrandomSeed ");
    const std::string forked = RealSave().substr(0, random) + "\nfork seed 1 generation 1" + RealSave().substr(random);
    ASSERT_TRUE(ParseSave(WithGoals(forked, 8), state, error)) << error;
    EXPECT_EQ(state.goals.size(), 8u);
    EXPECT_TRUE(LoadsAgain(state));
    EXPECT_FALSE(ParseSave(WithGoals(forked, 9), state, error));
    EXPECT_NE(error.find("goals 9 is above 8"), std::string::npos) << error;

    ASSERT_TRUE(ParseSave(WithMembers(RealSave(), 16), state, error)) << error;
    EXPECT_EQ(state.creatures[0].members.size(), 16u);
    EXPECT_TRUE(LoadsAgain(state));
    EXPECT_FALSE(ParseSave(WithMembers(RealSave(), 17), state, error));
    EXPECT_NE(error.find("members 17 is above 16"), std::string::npos) << error;
    ASSERT_TRUE(ParseSave(WithMembers(RealSave(), 0), state, error)) << error;
    EXPECT_TRUE(state.creatures[0].members.empty());
}

// Sizes one generation of crossover can breed (the save is of generation 1):
// its blend rounds a little past the parents' 0.2 … 10; the weight follows.
TEST(SaveBounds, SizesAreThoseCrossoverBreeds)
{
    const struct {
        const char* size;
        bool accepted;
    } cases[] = {{"0.2", true},         {"0.199999988", true}, {"0.199999958", true}, {"0.199999943", false},
                 {"10.0000029", true}, {"10.0000038", false}, {"0.100000001", false}};
    for (const auto& c : cases) {
        const std::string save =
            WithField(WithField(RealSave(), "creature 0 ", "size", c.size), "creature 0 ", "weight", c.size);
        SaveState state;
        std::string error;
        const bool accepted = ParseSave(save, state, error);
        EXPECT_EQ(accepted, c.accepted) << c.size << ": " << error;
        if (accepted)
            EXPECT_TRUE(LoadsAgain(state)) << c.size;
        else
            EXPECT_NE(error.find("size " + std::string(c.size) + " is outside 0.199999958 ... 10.0000029"),
                      std::string::npos) << error;
    }
}

// Nothing turns a creature: its rotation is the identity's, the zeros of
// either sign.
TEST(SaveBounds, TheRotationIsTheIdentity)
{
    const struct {
        std::size_t word; // 2: _11, 3: _12, …, 14: _44
        const char* value;
        bool accepted;
    } cases[] = {{2, "1", true},  {2, "0.99999994", false}, {2, "-1", false}, {3, "-0", true},
                 {3, "1e-45", false}, {11, "-0", true},     {12, "1", true},  {14, "1", true},
                 {14, "0", false}, {13, "1", false}};
    for (const auto& c : cases) {
        SaveState state;
        std::string error;
        const bool accepted = ParseSave(WithWord(RealSave(), "rotation 0 ", c.word, c.value), state, error);
        EXPECT_EQ(accepted, c.accepted) << "word " << c.word << " = " << c.value << ": " << error;
        if (accepted)
            EXPECT_TRUE(LoadsAgain(state));
        else
            EXPECT_TRUE(IsOneLine(error)) << error;
    }
}

// The whole clip rectangle: a client area (0 before the window has one) or
// the mouse's first; the rest refused in one line.
TEST(SaveBounds, TheClipIsAClientAreaOrTheMousesFirst)
{
    const struct {
        const char* clip;
        bool accepted;
    } cases[] = {{"1 1 -1 -1", true},   {"0 0 0 0", true},    {"0 0 16384 16384", true},
                 {"1 1 800 600", false}, {"0 0 -1 -1", false}, {"1 0 -1 -1", false},
                 {"0 1 -1 -1", false},  {"1 1 -1 0", false},  {"-2147483648 -2147483648 2147483647 2147483647", false}};
    for (const auto& c : cases) {
        std::istringstream words(c.clip);
        std::string save = RealSave();
        for (std::size_t n = 0; n < 4; ++n) {
            std::string value;
            words >> value;
            save = WithField(save, "mouse ", "clip", value, n);
        }
        SaveState state;
        std::string error;
        const bool accepted = ParseSave(save, state, error);
        EXPECT_EQ(accepted, c.accepted) << c.clip << ": " << error;
        if (accepted)
            EXPECT_TRUE(LoadsAgain(state)) << c.clip;
        else
            EXPECT_TRUE(IsOneLine(error)) << error;
    }
}

// The extreme values every numeric field of every record is tried with.
const char* const EXTREMES[] = {"-1",  "0",          "1",    "9",        "64",   "256",    "-32769", "4294967296",
                                "18446744073709551616", "-0", "1e-45", "6.2831855", "16777216", "1e30", "-3.4e38", "0x10"};
constexpr std::size_t SWEPT_HEIGHTS = 6; // a heights line's first values; the rest are alike

class FieldSweep : public testing::TestWithParam<const char*> {};

// Every numeric word of the record's line × every extreme value: refused with
// one line, or a save that loads, steps and loads again.
TEST_P(FieldSweep, EveryNumericFieldTakesOnlyWhatTheProgramCanLoadAgain)
{
    const std::string prefix = GetParam();
    const auto [start, end] = LineOf(RealSave(), prefix);
    const std::vector<std::string> words = Words(RealSave().substr(start, end - start));
    std::size_t swept = 0;
    for (std::size_t i = 0; i < words.size() && swept < (prefix == "heights " ? SWEPT_HEIGHTS : words.size()); ++i) {
        char* rest = nullptr;
        std::strtod(words[i].c_str(), &rest);
        if (rest == words[i].c_str() || *rest != '\0')
            continue; // a name
        swept += 1;
        for (const char* value : EXTREMES) {
            SaveState state;
            std::string error;
            if (ParseSave(WithWord(RealSave(), prefix, i, value), state, error))
                EXPECT_TRUE(LoadsAgain(state)) << prefix << "word " << i << " = " << value;
            else
                EXPECT_TRUE(IsOneLine(error)) << error;
        }
    }
    EXPECT_GT(swept, 0u);
}

INSTANTIATE_TEST_SUITE_P(Save, FieldSweep,
                         testing::Values("run ", "randomSeed ", "world ", "camera ", "stepClock ", "goals ",
                                         "goal 0 ", "creatures ", "creature 0 ", "member 0 ", "rotations ",
                                         "rotation 0 ", "drawing ", "statistics ", "generationStatistics 0 ",
                                         "water ", "heights ", "feed ", "mouse ", "keyboard "),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)) != 0)
                                     name += *c;
                             return name;
                         });

// A script of random play: the cursor anywhere (far outside the window too),
// both buttons, the wheel, every key the program reads, and F5 often.
std::string RandomPlay(std::uint32_t seed, long firstTurn, long lastTurn)
{
    std::mt19937 random(seed);
    const int keys[] = {1, 57, 29, 201, 209, 59, 199};
    const long cursors[] = {0, 400, 300, 799, 599, -1, 800, 2147483647, -2147483647 - 1};
    std::string script;
    auto event = [&](long turn, const std::string& what) { script += std::to_string(turn) + " " + what + "\n"; };
    for (long turn = firstTurn; turn <= lastTurn; turn += 1 + static_cast<long>(random() % 7)) {
        switch (random() % 8) {
        case 0:
            event(turn, "cursor " + std::to_string(cursors[random() % 9]) + " " + std::to_string(cursors[random() % 9]));
            break;
        case 1:
        case 2:
            event(turn, "cursor " + std::to_string(random() % 800) + " " + std::to_string(random() % 600));
            break;
        case 3:
            event(turn, "button " + std::to_string(random() % 2) + (random() % 2 ? " down" : " up"));
            break;
        case 4:
            event(turn, "wheel " + std::to_string((static_cast<int>(random() % 41) - 20) * 120));
            break;
        case 5:
            event(turn, "key " + std::to_string(keys[random() % 7]) + (random() % 2 ? " down" : " up"));
            break;
        default:
            if (random() % 8 != 0)
                break;
            event(turn, "key 63 down");
            event(turn + 1, "key 63 up");
            turn += 1;
        }
    }
    return script;
}

struct Play {
    const char* name;
    const char* arguments;
    std::string script;
    std::size_t leastSaves;
};

void PrintTo(const Play& p, std::ostream* out) { *out << p.name; }

class EverySave : public testing::TestWithParam<Play> {};

TEST_P(EverySave, TheProgramWritesLoadsAgain)
{
    const Play& p = GetParam();
    ProgramRun run;
    ASSERT_EQ(run.Run(p.arguments, p.script), 0) << run.dir.ReadText("stderr.txt");
    std::size_t saves = 0;
    for (const auto& entry : std::filesystem::directory_iterator(run.dir.path)) {
        if (entry.path().extension() != ".save")
            continue;
        saves += 1;
        SaveState state;
        std::string error;
        EXPECT_TRUE(ReadSaveFile(entry.path().string().c_str(), state, error))
            << entry.path().filename() << ": " << error;
    }
    EXPECT_GE(saves, p.leastSaves);
}

// F5 shortly before every generation's end and at its end.
std::string AtGenerationEnds(int generations)
{
    std::string script;
    for (int g = 1; g <= generations; ++g)
        for (long turn : {12000L * g - 2, 12000L * g})
            script += std::to_string(turn) + " key 63 down\n" + std::to_string(turn) + " key 63 up\n";
    return script;
}

INSTANTIATE_TEST_SUITE_P(
    Save, EverySave,
    testing::Values(Play{"EscAfterEveryoneArrived", "--generations 0 --frames 400",
                         "2 cursor 400 300\n3 key 29 down\n4 button 0 down\n5 button 0 up\n6 key 29 up\n"
                         "20 key 1 down\n21 key 1 up\n30 key 63 down\n30 key 63 up\n" + RandomPlay(1, 32, 400), 3},
                    Play{"RandomPlayFromTheStart", "--generations 0 --frames 3000", RandomPlay(2, 1, 3000), 10},
                    Play{"RandomPlayOfAnotherSeed", "--generations 0 --seed 77 --frames 3000", RandomPlay(3, 1, 3000), 10},
                    // The fifth generation's end leaves a small child with the start energy.
                    Play{"AtGenerationEnds", "--generations 6 --frames 60002", AtGenerationEnds(5), 10},
                    Play{"AtGenerationEndsThenPlay", "--generations 4 --seed 5 --frames 50000",
                         AtGenerationEnds(4) + RandomPlay(4, 48001, 50000), 10}),
    [](const testing::TestParamInfo<Play>& info) { return std::string(info.param.name); });

} // namespace
