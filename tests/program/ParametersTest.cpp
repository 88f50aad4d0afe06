// The evolution's parameters: the table and its checks, --set and the
// experiment file, runs under other parameters, the save's record of them,
// forks, and the parameters' table of docs/formats.md.
#include "app/Experiment.h"
#include "app/Options.h"
#include "app/SaveFile.h"
#include "tests/support/ProgramRun.h"
#include "world/Parameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <future>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every default lies in its range and its text reads back to the same value.
TEST(Parameters, DefaultsLieInTheirRangesAndTheirTextReadsBackExactly)
{
    const EvolutionParameters defaults;
    for (const ParameterInfo& info : ParameterTable()) {
        const double value = info.whole ? defaults.*info.whole : defaults.*info.real;
        EXPECT_GE(value, info.min) << info.name;
        EXPECT_LE(value, info.max) << info.name;
        EvolutionParameters read;
        if (info.whole) // away from the default
            read.*info.whole = 7;
        else
            read.*info.real = 99.0f;
        std::string error;
        ASSERT_TRUE(SetParameter(info, ParameterText(info, defaults), read, error)) << error;
        EXPECT_TRUE(read == defaults) << info.name;
    }
    EXPECT_EQ(ParameterChanges(defaults), "");
}

TEST(Parameters, ValuesOutsideTheirKindOrRangeAreRefused)
{
    const std::pair<const char*, const char*> bad[] = {
        {"population", "1"},     {"population", "4097"}, {"population", "64.0"}, {"population", "-64"},
        {"population", ""},      {"population", " 64"},  {"population", "0x40"}, {"steps", "0"},
        {"goals", "9"},          {"mutation", "nan"},    {"mutation", "inf"},    {"mutation", "101"},
        {"mutation", "2x"},      {"fin_mutation", "1.5"}, {"goal_distance", "-0.1"}, {"start_energy", "20001"},
        {"steps", "99999999999999999999999"}};
    for (const auto& [name, value] : bad) {
        EvolutionParameters parameters;
        std::string error;
        EXPECT_FALSE(SetParameter(*FindParameter(name), value, parameters, error)) << name << "=" << value;
        EXPECT_EQ(error.rfind(name, 0), 0u) << error;
        EXPECT_TRUE(parameters == EvolutionParameters{}) << name << "=" << value;
    }
    EvolutionParameters parameters;
    std::string error;
    ASSERT_TRUE(SetParameter(*FindParameter("population"), "128", parameters, error));
    ASSERT_TRUE(SetParameter(*FindParameter("mutation"), "2", parameters, error));
    EXPECT_EQ(ParameterChanges(parameters), "population 128, mutation x2");
    EXPECT_EQ(BirthMutationRates(parameters).sizeStep, 8.0f);
}

bool Parse(std::vector<const char*> argv, ProgramOptions& options, std::string& error)
{
    argv.insert(argv.begin(), "swimlab");
    return ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(Parameters, SetIsRepeatableOncePerNameAndChecked)
{
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--set", "population=128", "--set", "mutation=2"}, options, error)) << error;
    ASSERT_EQ(options.settings.size(), 2u);
    EvolutionParameters parameters;
    ApplyParameterSettings(options.settings, parameters);
    EXPECT_EQ(parameters.population, 128u);
    EXPECT_EQ(parameters.mutation, 2.0f);

    const std::pair<std::vector<const char*>, std::string> bad[] = {
        {{"--set", "population=2", "--set", "population=3"}, "--set: population is set twice"},
        {{"--set", "bogus=1"}, "--set: unknown parameter bogus (swimlab --help lists them)"},
        {{"--set", "popultion=2"},
         "--set: unknown parameter popultion (did you mean population? swimlab --help lists them)"},
        {{"--set", "Population=2", "--set", "population=3"}, "--set: population is set twice"},
        {{"--set", "population"}, "--set wants NAME=VALUE, not population"},
        {{"--set", "population=abc"}, "--set: population=abc: population wants a whole number in 2 ... 4096"},
        {{"--set"}, "--set needs NAME=VALUE"},
        {{"--experiment", "a.ini", "--experiment", "b.ini"}, "--experiment is given twice"}};
    for (const auto& [arguments, expected] : bad) {
        ProgramOptions refused;
        EXPECT_FALSE(Parse(arguments, refused, error)) << expected;
        EXPECT_EQ(error, expected);
    }

    // Names ignore case, as they do in an experiment file.
    ProgramOptions upper;
    ASSERT_TRUE(Parse({"--set", "POPULATION=128", "--set", "Goal_Distance=0.25"}, upper, error)) << error;
    EvolutionParameters set;
    ApplyParameterSettings(upper.settings, set);
    EXPECT_EQ(set.population, 128u);
    EXPECT_EQ(set.goalDistance, 0.25f);
}

// A near miss is named; a name far from every parameter is not taken for one.
TEST(Parameters, ANearMissNamesTheParameterItMisspells)
{
    const std::pair<const char*, const char*> cases[] = {
        {"popultion", "population"},      {"mutaiton", "mutation"},  {"goal-distance", "goal_distance"},
        {"GoalDistance", "goal_distance"}, {"goal", "goals"},         {"mutations", "mutation"},
        {"start_energie", "start_energy"}, {"stp", nullptr},         {"energy", nullptr},
        {"size", nullptr},                 {"x", nullptr},           {"", nullptr}};
    for (const auto& [typed, meant] : cases) {
        EXPECT_EQ(FindParameter(typed), nullptr) << typed;
        const ParameterInfo* nearest = NearestParameter(typed);
        EXPECT_EQ(nearest ? nearest->name : "(none)", std::string(meant ? meant : "(none)")) << typed;
    }
}

// The experiment file beside the statistics is an output: it never replaces
// the experiment it was given.
TEST(Parameters, TheStatisticsExperimentFileNeverReplacesAnInput)
{
    TempFolder dir;
    dir.Write("run.ini", "[Evolution]\n");
    const std::string experiment = (dir / "run.ini").string();
    const std::string stats = (dir / "run").string();
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--experiment", experiment.c_str(), "--stats", stats.c_str()}, options, error)) << error;
    EXPECT_FALSE(CheckOutputFiles(options, error));
    // The message shows the start of a long path only.
    EXPECT_EQ(error.rfind("the experiment file of --stats names the file of --experiment (", 0), 0u) << error;
    EXPECT_TRUE(error.ends_with("): an output never replaces an input")) << error;
}

struct ExperimentCase {
    const char* name;
    std::string contents; // bytes, NULs included
    const char* expected; // the error after "experiment FILE: ", or "" when it loads
};

class ExperimentFiles : public testing::TestWithParam<ExperimentCase> {};

TEST_P(ExperimentFiles, LoadOrAreRefusedInOneLine)
{
    const ExperimentCase& c = GetParam();
    TempFolder dir;
    const std::string path = (dir / "e.ini").string();
    if (c.contents != "<none>")
        dir.Write("e.ini", c.contents);
    // The command line set the goals already.
    std::vector<ParameterSetting> settings;
    std::string error;
    ASSERT_TRUE(AddParameterSetting("goals=2", settings, error));
    const bool loaded = ReadExperimentFile(path, settings, error);
    if (*c.expected == '\0') {
        ASSERT_TRUE(loaded) << error;
        EvolutionParameters parameters;
        ApplyParameterSettings(settings, parameters);
        EXPECT_EQ(parameters.population, 128u);
        EXPECT_EQ(parameters.mutation, 0.5f);
        EXPECT_EQ(parameters.goalsPerGeneration, 2u);
    } else {
        EXPECT_FALSE(loaded);
        EXPECT_EQ(error, "experiment " + path + ": " + c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, ExperimentFiles,
    testing::Values(
        ExperimentCase{"Loads", "; a comment\n[Evolution]\npopulation=128\nmutation = 0.5\n", ""},
        ExperimentCase{"NamesIgnoreCase", "[evolution]\r\nPopulation=128\r\nMUTATION=0.5\r\n", ""},
        ExperimentCase{"CommentsAfterValues", "[Evolution] ; the grid's corner\npopulation=128 ; c\nmutation=0.5;\n", ""},
        ExperimentCase{"AByteOrderMark", "\xEF\xBB\xBF[Evolution]\npopulation=128\nmutation=0.5\n", ""},
        ExperimentCase{"CarriageReturnLineEnds", "[Evolution]\rpopulation=128\rmutation=0.5\r", ""},
        ExperimentCase{"MixedLineEndsAndNoLastEnd", "\r\n[Evolution]\n\rpopulation=128\r\nmutation=0.5", ""},
        ExperimentCase{"BlanksAndTabs", " [ Evolution ] \n\tpopulation\t=\t128\t\n  mutation= 0.5 \n", ""},
        ExperimentCase{"Missing", "<none>", "no such file"},
        ExperimentCase{"Empty", "", "no [Evolution] section"},
        ExperimentCase{"OnlyComments", "; [Evolution]\n;population=128\n", "no [Evolution] section"},
        ExperimentCase{"NoSection", "population=128\n", "line 1: population=128 comes before the [Evolution] section"},
        ExperimentCase{"ASettingBeforeTheSection", "mutation=2\n[Evolution]\npopulation=128\n",
                       "line 1: mutation=2 comes before the [Evolution] section"},
        ExperimentCase{"ANulByte", "[Evolution]\npopulation=12\0"s "8\n", "line 2: a NUL byte: not a text file"},
        ExperimentCase{"ANulByteAfterCarriageReturns", "[Evolution]\rmutation=0.5\r\0"s,
                       "line 3: a NUL byte: not a text file"},
        ExperimentCase{"ALineThatIsNoSetting", "[Evolution]\npopulation 128\n",
                       "line 2: population 128 is not NAME=VALUE"},
        ExperimentCase{"AnUnclosedSection", "[Evolution\npopulation=128\n", "line 1: [Evolution is not a section's [NAME]"},
        ExperimentCase{"TextAfterTheSection", "[Evolution] x\n", "line 1: [Evolution] x is not a section's [NAME]"},
        ExperimentCase{"AnotherSection", "[Evolution]\npopulation=128\n[Screen]\nWidth=3\n",
                       "line 3: [Screen]: an experiment has one section, [Evolution]"},
        ExperimentCase{"SectionTwice", "[Evolution]\npopulation=128\n[Evolution]\nmutation=2\n",
                       "line 3: [Evolution] is given twice"},
        ExperimentCase{"UnknownName", "[Evolution]\npopulaton=128\n",
                       "line 2: unknown parameter populaton (did you mean population? swimlab --help lists them)"},
        ExperimentCase{"AFarName", "[Evolution]\ncolour=1\n",
                       "line 2: unknown parameter colour (swimlab --help lists them)"},
        ExperimentCase{"NameTwice", "[Evolution]\npopulation=128\nPOPULATION=64\n", "line 3: population is set twice"},
        ExperimentCase{"BadValue", "[Evolution]\nmutation=lots\n",
                       "line 2: mutation=lots: mutation wants a number in 0 ... 100"},
        ExperimentCase{"AValueCutByAComment", "[Evolution]\npopulation=12;8\nmutation=0.5\ngoal_distance=;0.1\n",
                       "line 4: goal_distance=: goal_distance wants a number in 0 ... 0.5"},
        ExperimentCase{"APlantedGenome", "[Evolution]\npopulation=128\n[Planted]\n; swimlab-genome 1\n",
                       "line 3: [Planted]: the run planted a genome; --experiment sets parameters only: put the "
                       "section's lines (without '; ') in a file for --plant and remove the section"},
        ExperimentCase{"LargerThanAnyExperiment", "[Evolution]\n" + std::string(65536, ';'),
                       "larger than any experiment (65536 bytes)"},
        ExperimentCase{"AlsoSetOnTheCommandLine", "[Evolution]\ngoals=3\n", "goals is set by the file and by --set"}),
    [](const testing::TestParamInfo<ExperimentCase>& info) { return std::string(info.param.name); });

// A population of 128 for three generations: the dump has 128 creatures,
// the progress and the CSV count out of 128, the save loads and goes on,
// and the experiment file beside the CSV runs the same again.
TEST(Parameters, ARunOfAnotherPopulationIsWholeAndReproducible)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--generations 3 --frames 36000 --set population=128 --dump-state state.txt --stats s.csv "
                      "--save s.save"),
              0)
        << run.dir.Read("stderr.txt");
    const std::vector<std::string> dump = Lines(run.dir.Read("state.txt"));
    EXPECT_EQ(std::count_if(dump.begin(), dump.end(), [](const std::string& l) { return l.rfind("creature ", 0) == 0; }),
              128);
    EXPECT_NE(run.dir.Read("stdout.txt").find("of 128 finished"), std::string::npos) << run.dir.Read("stdout.txt");
    const std::vector<std::string> rows = Lines(run.dir.Read("s.csv"));
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::istringstream row(rows[i]);
        std::string cell;
        for (int column = 0; column < 4; ++column)
            std::getline(row, cell, ',');
        EXPECT_GT(std::stoi(cell), 0);
        EXPECT_LE(std::stoi(cell), 128) << rows[i];
    }
    EXPECT_NE(run.dir.Read("s.save").find("\nparameters population 128 steps 12000 "), std::string::npos);
    EXPECT_EQ(run.Run("--load s.save --frames 10 --save again.save"), 0) << run.dir.Read("stderr.txt");
    EXPECT_EQ(run.dir.Read("s.csv.ini").rfind("; The parameters of the run of seed 1 (", 0), 0u);
    EXPECT_NE(run.dir.Read("s.csv.ini").find("\n[Evolution]\npopulation=128\nsteps=12000\n"), std::string::npos);

    ASSERT_EQ(run.Run("--generations 3 --frames 36000 --experiment s.csv.ini --dump-state again.txt"), 0)
        << run.dir.Read("stderr.txt");
    EXPECT_EQ(run.dir.Read("again.txt"), run.dir.Read("state.txt"));
}

// On seeds beside 1 and under the smallest and the largest values: the
// experiment file beside the statistics runs the same again, dump for dump.
TEST(Parameters, TheStatisticsExperimentFileReproducesRunsOfManySeedsAndParameterSets)
{
    const char* seeds[] = {"24", "26", "27", "4294967295"};
    const char* sets[] = {
        "--set population=2 --set goals=1 --set goal_distance=0 --set goal_energy=0 --set parent_share=0 "
        "--set mutation=0 --set start_energy=0",
        "--set population=96 --set goals=8 --set goal_distance=0.5 --set goal_energy=100000 --set parent_share=1 "
        "--set fin_mutation=1 --set creature_mutation=1 --set size_mutation=10 --set mutation=100 "
        "--set start_energy=20000"};
    // Two generations of 300 steps each.
    const std::string length = " --set steps=300 --generations 2 --frames 700";
    std::vector<std::future<std::string>> runs;
    for (const char* seed : seeds)
        for (const char* set : sets)
            runs.push_back(std::async(std::launch::async, [=] {
                ProgramRun run;
                const std::string where = std::string("seed ") + seed + " " + set + ": ";
                if (run.Run(std::string("--seed ") + seed + " " + set + length + " --stats s.csv --dump-state a.txt") != 0)
                    return where + run.dir.Read("stderr.txt");
                if (Lines(run.dir.Read("s.csv")).size() != 3u)
                    return where + "the CSV holds " + run.dir.Read("s.csv");
                if (run.Run(std::string("--seed ") + seed + " --experiment s.csv.ini --generations 2 --frames 700 "
                                                            "--dump-state b.txt") != 0)
                    return where + run.dir.Read("stderr.txt");
                return run.dir.Read("a.txt") == run.dir.Read("b.txt") ? std::string() : where + "another dump";
            }));
    for (std::future<std::string>& run : runs)
        EXPECT_EQ(run.get(), "");
}

// The experiment file of a planted run quotes the genome; --experiment
// refuses it as it is, and the way its comments tell runs the same again.
TEST(Parameters, APlantedRunsExperimentFileHoldsTheGenomeAndTellsHowToRunItAgain)
{
    ProgramRun run;
    const std::string genome = "swimlab-genome 1\ngenome colour 0.25 0.5 1 size 3\nfins 2\n"
                               "fin 0 angle 0.5 power 1.5\nfin 1 angle 3 power 0.25\nend\n";
    run.dir.Write("genome.txt", genome);
    ASSERT_EQ(run.Run("--seed 27 --set mutation=2 --plant genome.txt --frames 200 --stats s.csv --dump-state a.txt"),
              0)
        << run.dir.Read("stderr.txt");
    ASSERT_EQ(run.Run("--seed 27 --set mutation=2 --frames 200 --dump-state unplanted.txt"), 0);
    ASSERT_NE(run.dir.Read("a.txt"), run.dir.Read("unplanted.txt"));

    const std::string file = run.dir.Read("s.csv.ini");
    EXPECT_NE(file.find("; section and run swimlab --seed 27 --experiment THIS-FILE --plant GENOME\n"),
              std::string::npos)
        << file;
    EXPECT_EQ(run.Run("--seed 27 --experiment s.csv.ini --frames 200"), 2);
    const std::string refusal = run.dir.Read("stderr.txt");
    EXPECT_EQ(refusal.rfind("swimlab: experiment ", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("s.csv.ini: line 17: [Planted]: the run planted a genome;"), std::string::npos) << refusal;
    EXPECT_EQ(std::count(refusal.begin(), refusal.end(), '\n'), 1) << refusal;

    // As the comments say: the section's lines without "; " are the genome.
    const std::size_t section = file.find("\n[Planted]\n");
    ASSERT_NE(section, std::string::npos);
    std::string quoted;
    for (const std::string& line : Lines(file.substr(section + std::strlen("\n[Planted]\n")))) {
        ASSERT_EQ(line.rfind("; ", 0), 0u) << line;
        quoted += line.substr(2) + "\n";
    }
    EXPECT_EQ(quoted, genome);
    run.dir.Write("again.ini", file.substr(0, section + 1));
    run.dir.Write("again.txt", quoted);
    ASSERT_EQ(run.Run("--seed 27 --experiment again.ini --plant again.txt --frames 200 --dump-state b.txt"), 0)
        << run.dir.Read("stderr.txt");
    EXPECT_EQ(run.dir.Read("b.txt"), run.dir.Read("a.txt"));
}

// Parameters set to their defaults change nothing; the experiment file of a
// default run lists the defaults.
TEST(Parameters, DefaultsSetExplicitlyChangeNothing)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--generations 1 --frames 12100 --dump-state plain.txt"), 0);
    ASSERT_EQ(run.Run("--generations 1 --frames 12100 --dump-state set.txt --set population=64 --set mutation=1 "
                      "--set fin_mutation=0.033333335 --stats s.csv"),
              0)
        << run.dir.Read("stderr.txt");
    EXPECT_EQ(run.dir.Read("set.txt"), run.dir.Read("plain.txt"));
    std::string expected = "[Evolution]\n";
    for (const ParameterInfo& info : ParameterTable())
        expected += std::string(info.name) + "=" + ParameterText(info, EvolutionParameters{}) + "\n";
    const std::string side = run.dir.Read("s.csv.ini");
    EXPECT_EQ(side.substr(side.find("[Evolution]")), expected);
}

// A save without the parameters record, as older programs wrote it, loads
// with the defaults; one whose creature count is not its population is refused.
TEST(Parameters, OlderSavesLoadWithTheDefaults)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--frames 100 --save k.save --set population=32"), 0);
    const std::string save = run.dir.Read("k.save");
    const std::size_t at = save.find("\nparameters ");
    ASSERT_NE(at, std::string::npos);
    const std::string older = save.substr(0, at + 1) + save.substr(save.find('\n', at + 1) + 1);
    SaveState state;
    std::string error;
    ASSERT_TRUE(ParseSave(save, state, error)) << error;
    EXPECT_EQ(state.parameters.population, 32u);
    EXPECT_FALSE(state.fork.forked);
    EXPECT_FALSE(ParseSave(older, state, error));
    EXPECT_EQ(error, "line 12: creatures 32: a population has 64");
}

// A fork after a generation, with the mutation doubled: the CSV's first
// rows are the unforked run's, the save and the experiment file record the
// fork, and the fork's save loads again.
TEST(Parameters, AForkContinuesTheRunUnderItsNewParameters)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--generations 3 --frames 36000 --stats plain.csv"), 0);
    ASSERT_EQ(run.Run("--generations 3 --frames 12000 --save g1.save"), 0);
    ASSERT_EQ(run.Run("--load g1.save --set mutation=2 --frames 24000 --stats fork.csv --save fork.save"), 0)
        << run.dir.Read("stderr.txt");
    const std::vector<std::string> plain = Lines(run.dir.Read("plain.csv"));
    const std::vector<std::string> fork = Lines(run.dir.Read("fork.csv"));
    ASSERT_EQ(plain.size(), 4u);
    ASSERT_EQ(fork.size(), 4u);
    // The header, generation 1 and generation 2 (bred before the fork).
    EXPECT_EQ(std::vector<std::string>(fork.begin(), fork.begin() + 3),
              std::vector<std::string>(plain.begin(), plain.begin() + 3));
    EXPECT_NE(fork[3], plain[3]);
    const std::string save = run.dir.Read("fork.save");
    EXPECT_NE(save.find(" mutation 2 start_energy 10000\nfork seed 1 generation 1\n"), std::string::npos);
    EXPECT_NE(run.dir.Read("fork.csv.ini").find("; forked from the run of seed 1 after generation 1\n"),
              std::string::npos);
    EXPECT_EQ(run.Run("--load fork.save --frames 10"), 0) << run.dir.Read("stderr.txt");
    // The same parameters again are no fork.
    ASSERT_EQ(run.Run("--load g1.save --set mutation=1 --frames 10 --save same.save"), 0);
    EXPECT_EQ(run.dir.Read("same.save").find("\nfork "), std::string::npos);
}

// The parameters' table of docs/formats.md is the program's.
TEST(Parameters, TheDocumentedTableIsTheTable)
{
    std::ifstream in(std::string(SWIMLAB_SOURCE_DIR) + "/docs/formats.md");
    const std::string document{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const EvolutionParameters defaults;
    for (const ParameterInfo& info : ParameterTable()) {
        std::string range = ParameterRangeText(info);
        range.replace(range.find("..."), 3, "…");
        const std::string row = std::string("| `") + info.name + "` | " + info.meaning + " | " + info.unit + " | " +
                                ParameterText(info, defaults) + " | " + range + " |\n";
        EXPECT_NE(document.find(row), std::string::npos) << row;
    }
}

} // namespace
