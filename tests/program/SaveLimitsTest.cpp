// The limits a save is checked against come from its run: its parameters
// (at their largest too), or a fork's, whose history ran under others; a save
// must hold one statistics record per ended generation; and whether a run is
// a fork is told right in its save and its experiment file.
#include "tests/support/ProgramRun.h"
#include "world/Parameters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every parameter set to its largest value, as --set flags; the steps of a
// generation, when given, to those.
std::string LargestParameters(const std::string& steps = {})
{
    std::string flags;
    for (const ParameterInfo& info : ParameterTable()) {
        const std::string range = ParameterRangeText(info);
        const bool given = std::string(info.name) == "steps" && !steps.empty();
        flags += " --set " + std::string(info.name) + "=" + (given ? steps : range.substr(range.rfind(' ') + 1));
    }
    return flags;
}

std::string FirstLineStarting(const std::string& text, const std::string& prefix)
{
    const std::size_t at = text.rfind(prefix, 0) == 0 ? 0 : text.find("\n" + prefix);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at == 0 ? 0 : at + 1;
    return text.substr(start, text.find('\n', start) - start);
}

// 0 → n uninterrupted against 0 → k, save, load, k → n: the same dump and
// the same statistics file.
void ExpectResumesAsTheWholeRun(const std::string& arguments, long k, long n)
{
    ProgramRun whole, first, rest;
    const std::string outputs = " --dump-state state.txt --stats stats.csv";
    ASSERT_EQ(whole.Run(arguments + " --frames " + std::to_string(n) + outputs), 0) << whole.dir.ReadText("stderr.txt");
    ASSERT_EQ(first.Run(arguments + " --frames " + std::to_string(k) + " --save k.save"), 0);
    rest.dir.Write("k.save", first.dir.Read("k.save"));
    ASSERT_EQ(rest.Run("--load k.save --frames " + std::to_string(n - k) + outputs), 0)
        << rest.dir.ReadText("stderr.txt");
    EXPECT_EQ(rest.dir.Read("state.txt"), whole.dir.Read("state.txt"));
    EXPECT_EQ(rest.dir.ReadText("stats.csv"), whole.dir.ReadText("stats.csv"));
}

// Every parameter at its largest: saves hold it, load and go on as the run
// that never stopped; once inside the longest generation, once (with short
// generations) three generations in, the statistics file whole.
TEST(SaveLimits, ParametersAtTheirLargestSaveLoadAndGoOn)
{
    const std::string largest = LargestParameters();
    {
        SCOPED_TRACE("the longest generations");
        ProgramRun run;
        ASSERT_EQ(run.Run(largest + " --frames 40 --save k.save"), 0) << run.dir.ReadText("stderr.txt");
        EXPECT_EQ(FirstLineStarting(run.dir.Read("k.save"), "parameters "),
                  "parameters population 4096 steps 1000000 goals 8 goal_distance 0.5 goal_energy 100000 "
                  "parent_share 1 fin_mutation 1 creature_mutation 1 size_mutation 10 mutation 100 "
                  "start_energy 20000");
        ExpectResumesAsTheWholeRun(largest, 40, 80);
    }
    SCOPED_TRACE("three short generations in");
    ExpectResumesAsTheWholeRun(LargestParameters("40") + " --generations 5", 121, 200);
}

// A fork to a smaller population and shorter generations: its saves, inside
// the generation under way (still the old population, its history of longer
// generations) and after the first one bred under the new values, load and
// go on as the fork that never stopped. Without the fork record the same
// save breaks its own parameters' limits and is refused.
TEST(SaveLimits, AForksSaveIsCheckedAgainstTheLimitsOfItsHistory)
{
    ProgramRun parent;
    ASSERT_EQ(parent.Run("--frames 24005 --save parent.save"), 0);
    const std::string fork = "--load parent.save --set population=16 --set steps=3000";
    for (long k : {10L, 3100L}) {
        SCOPED_TRACE("the fork saved after " + std::to_string(k) + " turns");
        ProgramRun whole, first, rest;
        for (ProgramRun* run : {&whole, &first})
            run->dir.Write("parent.save", parent.dir.Read("parent.save"));
        ASSERT_EQ(whole.Run(fork + " --frames " + std::to_string(k + 3000) + " --dump-state state.txt"), 0);
        ASSERT_EQ(first.Run(fork + " --frames " + std::to_string(k) + " --save k.save"), 0);
        const std::string save = first.dir.Read("k.save");
        EXPECT_NE(save.find("\nfork seed 1 generation 2\n"), std::string::npos);
        EXPECT_NE(save.find("\ncreatures " + std::string(k < 3000 ? "64" : "16") + "\n"), std::string::npos);
        EXPECT_NE(save.find(" steps 12000 "), std::string::npos) << "the history's generations are longer";
        rest.dir.Write("k.save", save);
        ASSERT_EQ(rest.Run("--load k.save --frames 3000 --dump-state state.txt"), 0) << rest.dir.ReadText("stderr.txt");
        EXPECT_EQ(rest.dir.Read("state.txt"), whole.dir.Read("state.txt"));

        const std::size_t at = save.find("\nfork ");
        rest.dir.Write("unforked.save", save.substr(0, at + 1) + save.substr(save.find('\n', at + 1) + 1));
        EXPECT_EQ(rest.Run("--load unforked.save --frames 1"), 2);
        const std::string error = rest.dir.ReadText("stderr.txt");
        // The children's parents were of the population of 64.
        EXPECT_NE(error.find(k < 3000 ? "creatures 64: a population has 16" : "is not a whole number in 0 ... 15"),
                  std::string::npos)
            << error;
    }
}

// One statistics record per ended generation, numbered 1, 2, …: a save of
// two ended generations with a record left out, one too many or renumbered
// is refused at its line.
TEST(SaveLimits, ASaveHoldsOneStatisticsRecordPerEndedGeneration)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--set steps=50 --frames 105 --save k.save"), 0);
    const std::string save = run.dir.Read("k.save");
    const std::string statistics = FirstLineStarting(save, "statistics ");
    const std::string first = FirstLineStarting(save, "generationStatistics 0 ");
    const std::string second = FirstLineStarting(save, "generationStatistics 1 ");
    ASSERT_EQ(statistics.rfind("statistics 2 ", 0), 0u) << statistics;
    const std::string rest = statistics.substr(std::string("statistics 2").size());
    const std::string third = "generationStatistics 2 generation 3" + second.substr(second.find(" steps "));
    const struct {
        const char* name;
        std::string records;
        const char* expected;
    } cases[] = {
        {"one left out", "statistics 1" + rest + "\n" + first + "\n", "statistics 1 for 2 ended generations"},
        {"none", "statistics 0" + rest + "\n", "statistics 0 for 2 ended generations"},
        {"one too many", "statistics 3" + rest + "\n" + first + "\n" + second + "\n" + third + "\n",
         "statistics 3 for 2 ended generations"},
        {"renumbered", statistics + "\n" + first + "\n" + "generationStatistics 1 generation 3" +
                           second.substr(second.find(" steps ")) + "\n",
         "generation 3 where generation 2 was expected"},
    };
    const std::string whole = statistics + "\n" + first + "\n" + second + "\n";
    const std::size_t at = save.find(whole);
    ASSERT_NE(at, std::string::npos);
    for (const auto& c : cases) {
        run.dir.Write("bad.save", save.substr(0, at) + c.records + save.substr(at + whole.size()));
        EXPECT_EQ(run.Run("--load bad.save --frames 1 --dump-state state.txt"), 2) << c.name;
        const std::string error = run.dir.ReadText("stderr.txt");
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
    }
}

// Only a loaded run given other parameters is a fork: neither a fresh run
// with parameters of its own nor a run loaded with the save's claims one, in
// its save or its experiment file.
TEST(SaveLimits, OnlyALoadUnderOtherParametersIsAFork)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--set mutation=2 --set population=32 --frames 10 --save fresh.save --stats fresh.csv"), 0);
    const struct {
        const char* name;
        const char* arguments;
        bool fork;
    } cases[] = {
        {"a fresh run", "--set mutation=2 --set population=32 --frames 10 --stats out.csv --save out.save", false},
        {"a resumed run", "--load fresh.save --frames 10 --stats out.csv --save out.save", false},
        {"the save's parameters again", "--load fresh.save --set mutation=2 --frames 10 --stats out.csv --save out.save",
         false},
        {"a fork", "--load fresh.save --set mutation=3 --frames 10 --stats out.csv --save out.save", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run.Run(c.arguments), 0) << run.dir.ReadText("stderr.txt");
        const std::string experiment = run.dir.ReadText("out.csv.ini");
        EXPECT_EQ(experiment.find("; forked from the run of seed 1 after generation 0\n") != std::string::npos, c.fork)
            << experiment;
        EXPECT_EQ(experiment.find("forked") != std::string::npos, c.fork) << experiment;
        EXPECT_EQ(run.dir.Read("out.save").find("\nfork seed 1 generation 0\n") != std::string::npos, c.fork);
        EXPECT_EQ(run.dir.Read("out.save").find("\nfork ") != std::string::npos, c.fork);
    }
}

} // namespace
