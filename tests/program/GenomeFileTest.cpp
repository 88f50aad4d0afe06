// Genome files: --export-genome writes a creature's genome from a save,
// --plant puts one in place of creature 0 of the first population; bad
// files and ids are refused in one line.
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#if SWIMLAB_ARCHIVE
#include <sqlite3.h>
#endif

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
                    BadGenome{"PowerOutOfRange", HEAD + "fins 1\nfin 0 angle 1 power 3\nend\n",
                              "line 4: power 3 is outside 0.100000001 ... 2"},
                    BadGenome{"FewerFins", HEAD + "fins 2\nfin 0 angle 1 power 1\nend\n",
                              "line 5: expected 'fin', found 'end'"},
                    BadGenome{"TextAfterTheEnd", HEAD + "fins 0\nend\nmore\n", "line 4: unexpected text after 'end'"},
                    BadGenome{"Missing", "<none>", "No such file or directory"},
                    BadGenome{"BelowTheSmallestBredSize", "swimlab-genome 1\ngenome colour 1 1 1 size 0.197\nfins 0\nend\n",
                              "line 2: size 0.196999997 is outside 0.197041854 ... 10.1501284"},
                    BadGenome{"AnInfiniteAngle", HEAD + "fins 1\nfin 0 angle inf power 1\nend\n",
                              "line 4: angle 'inf' is not a finite number"}));

// Neither a folder nor a FIFO is read: the open of a FIFO would wait for a
// writer that never comes.
TEST(GenomeFile, AFolderOrAFifoIsRefusedWithoutWaiting)
{
    ProgramRun run;
    std::filesystem::create_directory(run.dir / "folder");
    std::vector<std::pair<std::string, std::string>> cases{{"folder", "folder: is a directory\n"}};
#ifndef _WIN32
    ASSERT_EQ(mkfifo((run.dir / "fifo").c_str(), 0600), 0);
    cases.emplace_back("fifo", "/fifo: is not a regular file (a FIFO, a socket or a device)\n");
    // A save named as a FIFO, to --load or as the export's source, waits no more.
    cases.emplace_back("--load fifo", "/fifo: is not a regular file");
    cases.emplace_back("--load fifo --export-genome 1.0 g.txt", "/fifo: is not a regular file");
#endif
    for (const auto& [arguments, expected] : cases) {
        const std::string command = arguments.rfind("--", 0) == 0 ? arguments : "--plant " + arguments;
        EXPECT_EQ(run.Run(command + " --frames 1 --dump-state state.txt"), 2) << command;
        const std::string error = run.dir.ReadText("stderr.txt");
        EXPECT_EQ(error.rfind("swimlab: cannot ", 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
        EXPECT_NE(error.find(expected), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(run.dir / "state.txt"));
        EXPECT_FALSE(std::filesystem::exists(run.dir / "g.txt"));
    }
}

// Mutation gives a fin a new angle wherever the others are: seed 1 breeds
// creature 9.59 with two fins within 4 degrees. Such a genome plants whole,
// its fins as they are.
TEST(GenomeFile, FinsCloserThanAnAddedFinArePlantedWhole)
{
    ProgramRun run;
    run.dir.Write("genome.txt", HEAD + "fins 3\nfin 0 angle 1 power 1\nfin 1 angle 1.03125 power 1.5\n"
                                       "fin 2 angle 1 power 2\nend\n");
    ASSERT_EQ(run.Run("--plant genome.txt --frames 0 --dump-state state.txt --save start.save"), 0)
        << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(run.Record("creature 0").at("members"), "3");
    EXPECT_EQ(run.Record("member 2").at("power"), "2");
    ASSERT_EQ(run.Run("--load start.save --export-genome 1.0 again.txt"), 0) << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(run.dir.Read("again.txt"), run.dir.Read("genome.txt"));

    ProgramRun bred;
    ASSERT_EQ(bred.Run("--frames 96001 --save g9.save"), 0);
    ASSERT_EQ(bred.Run("--load g9.save --export-genome 9.59 genome.txt"), 0) << bred.dir.ReadText("stderr.txt");
    EXPECT_NE(bred.dir.Read("genome.txt").find("\nfins 2\n"), std::string::npos) << bred.dir.Read("genome.txt");
    ASSERT_EQ(bred.Run("--plant genome.txt --frames 0 --save start.save"), 0) << bred.dir.ReadText("stderr.txt");
    ASSERT_EQ(bred.Run("--load start.save --export-genome 1.0 again.txt"), 0) << bred.dir.ReadText("stderr.txt");
    EXPECT_EQ(bred.dir.Read("again.txt"), bred.dir.Read("genome.txt"));
}

// A creature bred below the smallest size a setter makes (seed 26's child 17.3,
// 0.199999988) is exported and planted: planting clamps
// its size as a mutation would.
TEST(GenomeFile, ABredSizeBelowTheSmallestExportsAndPlants)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--seed 26 --frames 192001 --save k.save"), 0);
    ASSERT_EQ(run.Run("--load k.save --export-genome 17.3 genome.txt"), 0) << run.dir.ReadText("stderr.txt");
    EXPECT_NE(run.dir.Read("genome.txt").find(" size 0.199999988\n"), std::string::npos) << run.dir.Read("genome.txt");
    ASSERT_EQ(run.Run("--plant genome.txt --frames 0 --dump-state state.txt"), 0) << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(run.Record("creature 0").at("size"), "0.200000003");
}

#if SWIMLAB_ARCHIVE
// An archive's creature that no genome file may hold (a damaged archive's) is
// refused in one line, and nothing is written.
TEST(GenomeFile, AnArchivedCreatureNoGenomeFileHoldsIsNotExported)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--generations 1 --frames 12000 --archive a.sqlite"), 0) << run.dir.ReadText("stderr.txt");
    ASSERT_EQ(run.Run("--replay a.sqlite --export-genome 1.3 g.txt"), 0) << run.dir.ReadText("stderr.txt");
    std::filesystem::remove(run.dir / "g.txt");
    const struct {
        const char* change;
        const char* expected;
    } cases[] = {
        {"UPDATE creature SET red = 5 WHERE id = '1.3'", "creature 1.3 is no genome a genome file can hold: colour 5 is outside 0 ... 1"},
        {"UPDATE fin SET angle = 9e999 WHERE creature = '1.3' AND idx = 0", "creature 1.3's angle is not a value the program writes"},
        {"UPDATE creature SET size = 0.1 WHERE id = '1.3'", "size 0.100000001 is outside"},
        {"UPDATE fin SET power = 3 WHERE creature = '1.3' AND idx = 0", "power 3 is outside"},
    };
    const std::string clean = run.dir.Read("a.sqlite");
    for (const auto& c : cases) {
        run.dir.Write("a.sqlite", clean);
        std::filesystem::remove(run.dir / "g.txt");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((run.dir / "a.sqlite").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, c.change, nullptr, nullptr, nullptr), SQLITE_OK) << c.change;
        sqlite3_close(db);
        EXPECT_EQ(run.Run("--replay a.sqlite --export-genome 1.3 g.txt"), 2) << c.change;
        const std::string error = run.dir.ReadText("stderr.txt");
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
        EXPECT_FALSE(std::filesystem::exists(run.dir / "g.txt")) << c.change;
    }
}

// Every bred creature exports from the archive as it swam: mutation places a
// fin closer to another than a fin may be added, and none is dropped.
TEST(GenomeFile, EveryArchivedCreatureExportsWithAllItsFins)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--generations 10 --archive a.sqlite"), 0) << run.dir.ReadText("stderr.txt");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((run.dir / "a.sqlite").c_str(), &db), SQLITE_OK);
    std::vector<std::pair<std::string, int>> creatures;
    sqlite3_exec(
        db, "SELECT id, fins FROM creature WHERE generation >= 8",
        [](void* out, int, char** values, char**) {
            static_cast<decltype(creatures)*>(out)->emplace_back(values[0], std::stoi(values[1]));
            return 0;
        },
        &creatures, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(creatures.size(), 3u * 64u);
    for (const auto& [id, fins] : creatures) {
        ASSERT_EQ(run.Run("--replay a.sqlite --export-genome " + id + " g.txt"), 0) << run.dir.ReadText("stderr.txt");
        EXPECT_NE(run.dir.ReadText("g.txt").find("\nfins " + std::to_string(fins) + "\n"), std::string::npos) << id;
    }
}
#endif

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
