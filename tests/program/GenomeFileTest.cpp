// Genome files: --export-genome writes a creature's genome from a save,
// --plant puts one in place of creature 0 of the first population; bad
// files and ids are refused in one line.
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Exported from a save of generation 2, planted in a new run, exported again
// from that run's start: the same file; the planted run's creature 0 has its
// colour, size and fins.
TEST(GenomeFile, AnExportedGenomePlantedAndExportedAgainIsTheSame)
{
    ProgramRun source, planted;
    ASSERT_EQ(source.Run("--generations 3 --frames 13000 --save k.save"), 0);
    ASSERT_EQ(source.Run("--load k.save --export-genome 2.7 genome.txt"), 0) << source.dir.ReadText("stderr.txt");
    const std::string genome = source.dir.Read("genome.txt");
    EXPECT_EQ(genome.rfind("swimlab-genome 1\ngenome colour ", 0), 0u) << genome;
    EXPECT_EQ(genome.substr(genome.size() - 4), "end\n");

    planted.dir.Write("genome.txt", genome);
    ASSERT_EQ(planted.Run("--plant genome.txt --frames 0 --save start.save --dump-state state.txt"), 0)
        << planted.dir.ReadText("stderr.txt");
    ASSERT_EQ(planted.Run("--load start.save --export-genome 1.0 again.txt"), 0);
    EXPECT_EQ(planted.dir.Read("again.txt"), genome);
    // Only creature 0 changed: creature 1 is the default run's.
    ProgramRun plain;
    ASSERT_EQ(plain.Run("--frames 0 --dump-state state.txt"), 0);
    EXPECT_EQ(planted.Record("creature 1"), plain.Record("creature 1"));
    EXPECT_NE(planted.Record("creature 0")["colour"], plain.Record("creature 0")["colour"]);
}

struct BadGenome {
    const char* name;
    std::string contents;
    const char* expected; // the end of the one line
};

void PrintTo(const BadGenome& c, std::ostream* out) { *out << c.name; }

class BadGenomes : public testing::TestWithParam<BadGenome> {};

TEST_P(BadGenomes, AreRefusedWithOneLineAndStatusTwo)
{
    const BadGenome& c = GetParam();
    ProgramRun run;
    if (c.contents != "<none>")
        run.dir.Write("genome.txt", c.contents);
    EXPECT_EQ(run.Run("--plant genome.txt --frames 1 --dump-state state.txt"), 2);
    const std::string error = run.dir.ReadText("stderr.txt");
    const std::string end = std::string(c.expected) + "\n";
    EXPECT_EQ(error.rfind("swimlab: cannot plant ", 0), 0u) << error;
    ASSERT_GE(error.size(), end.size()) << error;
    EXPECT_EQ(error.substr(error.size() - end.size()), end);
    EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
    EXPECT_FALSE(std::filesystem::exists(run.dir / "state.txt"));
}

const std::string HEAD = "swimlab-genome 1\ngenome colour 1 0.5 0.75 size 1\n";

INSTANTIATE_TEST_SUITE_P(
    GenomeFile, BadGenomes,
    testing::Values(BadGenome{"NotAGenome", "swimlab-save 2\n", "line 1: not a swimlab genome (it begins 'swimlab-genome 1')"},
                    BadGenome{"Empty", "", "line 1: not a swimlab genome (it begins 'swimlab-genome 1')"},
                    BadGenome{"SizeOutOfRange", "swimlab-genome 1\ngenome colour 1 1 1 size 11\nfins 0\nend\n",
                              "line 2: size 11 is outside 0.197041854 ... 10.1501284"},
                    BadGenome{"SeventeenFins", HEAD + "fins 17\n", "line 3: fins '17' is not a whole number in 0 ... 16"},
                    BadGenome{"FinsTooClose", HEAD + "fins 2\nfin 0 angle 1 power 1\nfin 1 angle 1.01 power 1\nend\n",
                              "line 5: fin 1 lies within 4 degrees of another"},
                    BadGenome{"PowerOutOfRange", HEAD + "fins 1\nfin 0 angle 1 power 3\nend\n",
                              "line 4: power 3 is outside 0.100000001 ... 2"},
                    BadGenome{"FewerFins", HEAD + "fins 2\nfin 0 angle 1 power 1\nend\n",
                              "line 5: expected 'fin', found 'end'"},
                    BadGenome{"TextAfterTheEnd", HEAD + "fins 0\nend\nmore\n", "line 4: unexpected text after 'end'"},
                    BadGenome{"Missing", "<none>", "No such file or directory"}));

// Ids and sources: a bad id, no source, an id the save does not hold.
TEST(GenomeFile, BadExportsAreRefusedInOneLine)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--frames 10 --save k.save"), 0);
    const struct {
        std::string arguments, expected;
    } cases[] = {
        {"--load k.save --export-genome 1.4096 g.txt", "'1.4096' is not a creature id"},
        {"--load k.save --export-genome 1.64 g.txt", "no creature 1.64 in the save"},
        {"--load k.save --export-genome x g.txt", "'x' is not a creature id"},
        {"--export-genome 1.0 g.txt", "--export-genome needs one source"},
        {"--load k.save --export-genome 2.0 g.txt", "no creature 2.0 in the save"},
        {"--load k.save --export-genome 1.0", "--export-genome needs an id (G.I) and a file name"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run.Run(c.arguments), 2) << c.arguments;
        EXPECT_NE(run.dir.ReadText("stderr.txt").find(c.expected), std::string::npos)
            << c.arguments << ": " << run.dir.ReadText("stderr.txt");
        EXPECT_FALSE(std::filesystem::exists(run.dir / "g.txt"));
    }
}

} // namespace
