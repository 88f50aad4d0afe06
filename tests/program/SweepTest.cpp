// tools/sweep: one headless run per seed through GNU parallel, each writing
// its statistics, merged with a seed column; the real program once, and a
// stand-in program that writes tiny statistics files (or fails as told) for
// the tool's own checks.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Runs the sweep with SWIMLAB=program in folder; stdout and stderr go to
// files there. Returns the exit status (-1 when it did not exit).
int Sweep(const TempFolder& dir, const std::string& program, const std::string& arguments)
{
    const std::string command = "cd '" + dir.path.string() + "' && SWIMLAB='" + program + "' '" SWIMLAB_SOURCE_DIR
                                "/tools/sweep' " + arguments + " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A stand-in for the program: writes the --stats file of a run of the
// --generations asked, two columns, the seed as the "finished" count. Seed
// 13 is killed after its first generation (as a killed program exits), seed
// 14 writes everything but fails.
constexpr const char* STAND_IN = R"(#!/bin/sh
while [ $# -gt 0 ]; do
    case "$1" in
        --seed) seed=$2; shift ;;
        --generations) generations=$2; shift ;;
        --stats) stats=$2; shift ;;
    esac
    shift
done
printf 'generation,finished,best_time\r\n' >"$stats"
n=$generations
[ "$seed" = 13 ] && n=1
i=1
while [ $i -le $n ]; do printf '%s,%s,%s\r\n' $i $seed $((100 + i)) >>"$stats"; i=$((i + 1)); done
[ "$seed" = 13 ] && exit 143
[ "$seed" = 14 ] && exit 1
exit 0
)";

struct StandIn {
    StandIn()
    {
        dir.Write("stand-in", STAND_IN);
        std::filesystem::permissions(dir / "stand-in", std::filesystem::perms::owner_all);
    }
    std::string Program() const { return (dir / "stand-in").string(); }
    TempFolder dir;
};

TEST(Sweep, FourSeedsOfTwoGenerationsGiveEightRowsWithTheirSeeds)
{
    TempFolder dir;
    ASSERT_EQ(Sweep(dir, SWIMLAB_BINARY, "--seeds 3-6 --generations 2 --jobs 4 --out out"), 0)
        << dir.Read("stderr.txt");

    const std::vector<std::string> all = Lines(dir.Read("out/all.csv"));
    ASSERT_EQ(all.size(), 9u) << dir.Read("out/all.csv");
    const std::vector<std::string> three = Lines(dir.Read("out/seed-3.csv"));
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(all[0], "seed," + three[0]);
    EXPECT_EQ(all[1], "3," + three[1]);
    EXPECT_EQ(all[2], "3," + three[2]);
    EXPECT_EQ(all[7].rfind("6,1,", 0), 0u) << all[7];
    EXPECT_EQ(all[8].rfind("6,2,", 0), 0u) << all[8];

    const std::string report = dir.Read("stdout.txt");
    for (int seed = 3; seed <= 6; ++seed)
        EXPECT_NE(report.find("seed " + std::to_string(seed) + ": generation 2, "), std::string::npos) << report;
}

// The merge, byte for byte, at the top of the seed range; the report reads
// its columns by name.
TEST(Sweep, TheLargestSeedsMergeWithTheSeedColumnFirst)
{
    StandIn program;
    TempFolder dir;
    ASSERT_EQ(Sweep(dir, program.Program(), "--seeds 4294967294-4294967295 --generations 2 --out out"), 0)
        << dir.Read("stderr.txt");
    EXPECT_EQ(dir.Read("out/all.csv"), "seed,generation,finished,best_time\r\n"
                                       "4294967294,1,4294967294,101\r\n4294967294,2,4294967294,102\r\n"
                                       "4294967295,1,4294967295,101\r\n4294967295,2,4294967295,102\r\n");
    // Each run's line ends in its time and memory, which vary: "; 0.01 s, 1.6 MB".
    std::string out;
    for (const std::string& line : Lines(dir.Read("stdout.txt"))) {
        const std::size_t usage = line.rfind("; ");
        const bool measured = usage != std::string::npos && line.size() > 3 && line.ends_with(" MB") &&
                              line.find(" s, ", usage) != std::string::npos;
        out += (measured ? line.substr(0, usage) : line) + "\n";
    }
    EXPECT_EQ(out,
              "seed 4294967294: generation 2, 4294967294 finished, best time 102\n"
              "seed 4294967295: generation 2, 4294967295 finished, best time 102\n"
              "sweep: 4 rows in " +
                  (dir / "out/all.csv").string() + "\n");
}

// A grid: two seeds × three values × two values, each run with its values
// passed on, its own file and folder; all.csv has a column per varied
// parameter after the seed; a value the program refuses stops the sweep
// before any run, with the program's reason.
TEST(Sweep, AGridRunsEverySeedWithEveryCombinationOfValues)
{
    StandIn program;
    // The stand-in writes the --set values it got as its "best_time" column.
    program.dir.Write("grid", "#!/bin/sh\nfor a; do case \"$a\" in population=*|mutation=*) v=\"$v${a#*=}/\" ;; "
                              "--stats) s=1 ;; *) [ -n \"$s\" ] && f=$a; s= ;; esac; done\n"
                              "case \"$v\" in 1/*) echo 'swimlab: --set: population=1: too small' >&2; exit 2 ;; esac\n"
                              "[ -z \"$f\" ] && exit 0\n"
                              "printf 'generation,finished,best_time\\r\\n1,0,%s\\r\\n2,0,%s\\r\\n' $v $v >\"$f\"\n");
    std::filesystem::permissions(program.dir / "grid", std::filesystem::perms::owner_all);
    const std::string grid = (program.dir / "grid").string();
    TempFolder dir;
    ASSERT_EQ(Sweep(dir, grid, "--seeds 1-2 --set population=32,64,128 --set mutation=0.5,2 --generations 2 --out o"),
              0)
        << dir.Read("stderr.txt");
    const std::vector<std::string> rows = Lines(dir.Read("o/all.csv"));
    ASSERT_EQ(rows.size(), 1u + 2 * 3 * 2 * 2);
    EXPECT_EQ(rows[0], "seed,population,mutation,generation,finished,best_time\r");
    EXPECT_EQ(rows[1], "1,32,0.5,1,0,32/0.5/\r");
    EXPECT_EQ(rows[24], "2,128,2,2,0,128/2/\r");
    EXPECT_TRUE(std::filesystem::exists(dir / "o/runs/seed-2-population-64-mutation-0.5"));
    EXPECT_EQ(Lines(dir.Read("stdout.txt")).size(), 12u + 1u);

    // Names ignore case: the program is given the name it knows, and the
    // runs are named by it.
    TempFolder upper;
    ASSERT_EQ(Sweep(upper, grid, "--seeds 1-1 --set Population=32 --set MUTATION=2 --generations 2 --out o"), 0)
        << upper.Read("stderr.txt");
    EXPECT_EQ(Lines(upper.Read("o/all.csv"))[1], "1,32,2,1,0,32/2/\r");
    EXPECT_TRUE(std::filesystem::exists(upper / "o/runs/seed-1-population-32-mutation-2"));

    // A refused value leaves an earlier sweep's results as they were.
    TempFolder refused;
    refused.Write("o/all.csv", "an earlier sweep's\r\n");
    refused.Write("o/all.sqlite", "an earlier sweep's");
    EXPECT_EQ(Sweep(refused, grid, "--seeds 1-2 --set population=1,64 --out o"), 2);
    EXPECT_EQ(refused.Read("stderr.txt"), "sweep: --set: population=1: too small\n");
    EXPECT_FALSE(std::filesystem::exists(refused / "o/runs/seed-1-population-64"));
    EXPECT_EQ(refused.Read("o/all.csv"), "an earlier sweep's\r\n");
    EXPECT_EQ(refused.Read("o/all.sqlite"), "an earlier sweep's");
}

// A seed whose run was killed, or failed, fails the sweep, named; no all.csv
// is left, not even the one of an earlier sweep.
TEST(Sweep, ARunThatWasKilledOrFailedFailsTheSweepAndLeavesNoMerge)
{
    StandIn program;
    TempFolder dir;
    dir.Write("out/all.csv", "an earlier sweep's\r\n");
    EXPECT_EQ(Sweep(dir, program.Program(), "--seeds 12-14 --generations 2 --out out"), 1);
    const std::string error = dir.Read("stderr.txt");
    EXPECT_NE(error.find("sweep: seed 13: exit status 143"), std::string::npos) << error;
    EXPECT_NE(error.find("sweep: seed 14: exit status 1;"), std::string::npos) << error;
    EXPECT_EQ(error.find("seed 12"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "out/all.csv"));
}

struct Incomplete {
    const char* name;
    std::string seedTwo; // seed-2.csv; "<none>" leaves it out
    const char* expected;
};

void PrintTo(const Incomplete& c, std::ostream* out) { *out << c.name; }

class IncompleteSeeds : public testing::TestWithParam<Incomplete> {};

// --merge-only merges files made elsewhere: a seed whose file is not that of
// a run of every generation is named, and nothing is merged.
TEST_P(IncompleteSeeds, AreNamedByMergeOnlyAndNothingIsMerged)
{
    const Incomplete& c = GetParam();
    TempFolder dir;
    dir.Write("out/seed-1.csv", "generation,finished,best_time\r\n1,5,9\r\n2,6,9\r\n");
    if (c.seedTwo != "<none>")
        dir.Write("out/seed-2.csv", c.seedTwo);
    EXPECT_EQ(Sweep(dir, "/bin/false", "--seeds 1-2 --generations 2 --out out --merge-only"), 1);
    const std::string error = dir.Read("stderr.txt");
    EXPECT_EQ(error.rfind("sweep: seed 2: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(error.find("seed 1"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "out/all.csv"));
}

INSTANTIATE_TEST_SUITE_P(
    Sweep, IncompleteSeeds,
    testing::Values(Incomplete{"FewerGenerations", "generation,finished,best_time\r\n1,5,9\r\n",
                               "1 of 2 generations (the run did not finish)"},
                    Incomplete{"MoreGenerations", "generation,finished,best_time\r\n1,5,9\r\n2,6,9\r\n3,7,9\r\n",
                               "3 of 2 generations"},
                    Incomplete{"ATornLastRow", "generation,finished,best_time\r\n1,5,9\r\n2,6,", "/out/seed-2.csv ends in a torn row"},
                    Incomplete{"AShortRow", "generation,finished,best_time\r\n1,5,9\r\n2,6\r\n", "/out/seed-2.csv holds a row"},
                    Incomplete{"OtherColumns", "generation,best_time,finished\r\n1,5,9\r\n2,6,9\r\n", "/out/seed-2.csv has other columns"},
                    Incomplete{"Missing", "<none>", "/out/seed-2.csv is missing"}),
    [](const testing::TestParamInfo<Incomplete>& info) { return std::string(info.param.name); });

// Bad arguments are refused in the tool, in one line, before anything is
// made or run.
TEST(Sweep, BadArgumentsStopWithOneLineAndStatusTwo)
{
    const char* bad[] = {"--seeds 5-3 --out x",
                         "--seeds a-b --out x",
                         "--seeds 1-2",
                         "--seeds 1-2 --out x --generations 0",
                         "--seeds 1-2 --out x --generations 100001",
                         "--seeds 1-2 --out x --generations 99999999999999999999999",
                         "--seeds 1-2 --out x --jobs 0",
                         "--seeds 4294967295-4294967296 --out x",
                         "--seeds 18446744073709551617-18446744073709551618 --out x",
                         "--seeds 1-2 --seeds 3-4 --out x",
                         "--seeds 1-2 --out a-file",
                         "--seeds 1-2 --out x --set population",
                         "--seeds 1-2 --out x --set population=1,1",
                         "--seeds 1-2 --out x --set population=2 --set population=3",
                         "--seeds 1-2 --out x --set population=2 --set Population=3",
                         "--seeds 1-2 --out x --set 'population=$(true)'",
                         "--bogus"};
    for (const char* arguments : bad) {
        TempFolder dir;
        dir.Write("a-file", "not a folder");
        EXPECT_EQ(Sweep(dir, "/bin/false", arguments), 2) << arguments;
        const std::string error = dir.Read("stderr.txt");
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << arguments << ": " << error;
        EXPECT_FALSE(std::filesystem::exists(dir / "x")) << arguments;
        EXPECT_EQ(dir.Read("a-file"), "not a folder");
    }
}

// A grid is refused by its size before any run is listed: the whole seed
// range would not fit in memory. 10000 runs are not too many (the stand-in
// then refuses the values), 10001 are.
TEST(Sweep, AGridOfMoreThanTenThousandRunsIsRefusedInOneLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"--seeds 0-4294967295 --out x",
         "sweep: 4294967296 runs (4294967296 seeds) are more than the 10000 a sweep runs; split the seeds into "
         "several sweeps\n"},
        {"--seeds 1-5001 --set population=2,3 --out x",
         "sweep: 10002 runs (5001 seeds × 2 values of population) are more than the 10000 a sweep runs; split the "
         "seeds into several sweeps\n"},
        {"--seeds 1-5000 --set population=2,3 --out x", "sweep: exit status 1\n"}};
    for (const auto& [arguments, expected] : cases) {
        TempFolder dir;
        EXPECT_EQ(Sweep(dir, "/bin/false", arguments), 2) << arguments;
        EXPECT_EQ(dir.Read("stderr.txt"), expected);
    }
}

// A stand-in that runs until it is ended, beating into FILE.beat every 20 ms
// and leaving its process id in FILE.pid. With ON_TERM=ignore in the
// environment it ignores SIGTERM, as a run stuck in a write would; with
// ON_TERM=finish it takes 0.5 s to end, as a run writing its outputs does,
// and notes every SIGTERM it gets (the program ends at once on a second).
constexpr const char* ENDLESS = R"(#!/bin/sh
while [ $# -gt 0 ]; do
    [ "$1" = --stats ] && stats=$2
    shift
done
[ "$ON_TERM" = ignore ] && trap '' TERM
[ "$ON_TERM" = finish ] && trap 'echo term >>"$stats.beat"; (trap "" TERM; sleep 0.5); echo ended >>"$stats.beat"; exit 143' TERM
echo $$ >"$stats.pid"
while :; do echo beat >>"$stats.beat"; sleep 0.02; done
)";

// Running, not only a zombie that nobody reaped yet.
bool Alive(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t name = stat.rfind(')');
    return name != std::string::npos && stat.compare(name, 3, ") Z") != 0;
}

struct Stop {
    const char* name;
    int signal;
    const char* onTerm; // the stand-in's ON_TERM
    int status;
    const char* message;
    const char* lastBeat;
};

void PrintTo(const Stop& c, std::ostream* out) { *out << c.name; }

class SweepStops : public testing::TestWithParam<Stop> {};

// A signal to the sweep alone (not to its process group) ends every run it
// started and waits for them: once it has exited, nothing of the runs is
// left or writing, and no all.csv is there, not even an earlier sweep's.
TEST_P(SweepStops, EveryRunEndsBeforeTheSweepExits)
{
    const Stop& c = GetParam();
    TempFolder dir;
    dir.Write("endless", ENDLESS);
    std::filesystem::permissions(dir / "endless", std::filesystem::perms::owner_all);
    dir.Write("out/all.csv", "an earlier sweep's\r\n");
    const std::string command = "cd '" + dir.path.string() + "' && SWIMLAB='" + (dir / "endless").string() + "'" +
                                " ON_TERM=" + c.onTerm + " exec '" SWIMLAB_SOURCE_DIR
                                "/tools/sweep' --seeds 1-3 --jobs 3 --out out >stdout.txt 2>stderr.txt";
    const pid_t sweep = fork();
    ASSERT_GE(sweep, 0);
    if (sweep == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Every run has started and beats.
    std::vector<pid_t> runs;
    for (int wait = 0; wait < 400 && runs.size() < 3; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        runs.clear();
        for (int seed = 1; seed <= 3; ++seed) {
            const std::string pid = dir.Read("out/seed-" + std::to_string(seed) + ".csv.pid");
            if (!pid.empty() && pid.back() == '\n')
                runs.push_back(std::stoi(pid));
        }
    }
    ASSERT_EQ(runs.size(), 3u) << dir.Read("stderr.txt");
    kill(sweep, c.signal);
    int status = 0;
    ASSERT_EQ(waitpid(sweep, &status, 0), sweep);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(dir.Read("stderr.txt"), c.message);
    for (const pid_t run : runs)
        EXPECT_FALSE(Alive(run)) << run;
    const std::string beats = dir.Read("out/seed-1.csv.beat");
    EXPECT_TRUE(beats.ends_with(c.lastBeat)) << beats.substr(beats.size() - 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(dir.Read("out/seed-1.csv.beat"), beats);
    EXPECT_FALSE(std::filesystem::exists(dir / "out/all.csv"));
}

INSTANTIATE_TEST_SUITE_P(
    Sweep, SweepStops,
    testing::Values(Stop{"Interrupt", SIGINT, "", 130,
                         "sweep: stopped by SIGINT: its runs were ended; no all.csv written\n", "beat\n"},
                    Stop{"Terminate", SIGTERM, "", 143,
                         "sweep: stopped by SIGTERM: its runs were ended; no all.csv written\n", "beat\n"},
                    // The sweep waits for a run that ends its writes.
                    Stop{"RunsThatTakeTimeToEnd", SIGTERM, "finish", 143,
                         "sweep: stopped by SIGTERM: its runs were ended; no all.csv written\n", "beat\nterm\nended\n"},
                    // Killed once the grace is over.
                    Stop{"RunsThatIgnoreTerminate", SIGTERM, "ignore", 143,
                         "sweep: stopped by SIGTERM: its runs were ended; no all.csv written\n", "beat\n"}),
    [](const testing::TestParamInfo<Stop>& info) { return std::string(info.param.name); });

} // namespace
