// The whole program, headless, with the statistics file and the overlay:
// what the CSV holds, what the overlay draws, and that neither changes the
// simulation or, with the overlay hidden, a single pixel.
#include "app/Options.h"
#include "tests/support/Picture.h"
#include "tests/support/ProgramRun.h"
#include "world/StatisticsCsv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::uint32_t BAR_COLOUR = 0x4FA3FF;
// At 800 × 600 the chart's plot is seven lines of the 19-pixel font high: a whole population.
constexpr int PLOT_HEIGHT = 7 * 19;

// How many pixels of the rectangle [x0, x1) × [y0, y1) are white or nearly.
int CountWhite(const Picture& picture, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += (picture.At(x, y) & 0xE0E0E0) == 0xE0E0E0 ? 1 : 0;
    return n;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0, end;
    while ((end = text.find(separator, start)) != std::string::npos) {
        parts.push_back(text.substr(start, end - start));
        start = end + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

struct ProgressLine {
    unsigned finished = 0;
    float best = 0.0f, median = 0.0f, meanFins = 0.0f;
};

// The headless progress lines, by generation number.
std::map<unsigned, ProgressLine> ProgressLines(const std::string& stdoutText)
{
    std::map<unsigned, ProgressLine> lines;
    for (const std::string& line : Split(stdoutText, "\n")) {
        unsigned generation = 0, population = 0;
        ProgressLine p;
        if (std::sscanf(line.c_str(), "generation %u: %u of %u finished, best finish time %f, median %f, mean fins %f",
                        &generation, &p.finished, &population, &p.best, &p.median, &p.meanFins) == 6 ||
            std::sscanf(line.c_str(), "generation %u: none of %u finished, mean fins %f", &generation, &population,
                        &p.meanFins) == 3)
            lines[generation] = p;
    }
    return lines;
}

// The data rows of a statistics file, each split into its fields; checks
// the header and the line ends on the way.
std::vector<std::vector<std::string>> CsvRows(const std::string& csv)
{
    std::vector<std::string> lines = Split(csv, "\r\n");
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "") << "the last row ends with CRLF";
    lines.pop_back();
    EXPECT_EQ(lines.front(), StatisticsCsvHeader());
    const std::vector<std::string> header = Split(lines.front(), ",");
    EXPECT_EQ(header.front(), "generation");
    EXPECT_NE(std::find(header.begin(), header.end(), "finished"), header.end());
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        rows.push_back(Split(lines[i], ","));
        EXPECT_EQ(rows.back().size(), header.size()) << lines[i];
        EXPECT_EQ(lines[i].find('\n'), std::string::npos);
    }
    return rows;
}

std::size_t Column(const std::string& name)
{
    const std::vector<std::string> header = Split(StatisticsCsvHeader(), ",");
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
}

// Finisher counts and times of the CSV agree with the progress lines.
void ExpectRowsMatchProgress(const std::vector<std::vector<std::string>>& rows, const std::string& stdoutText)
{
    const std::map<unsigned, ProgressLine> progress = ProgressLines(stdoutText);
    ASSERT_EQ(progress.size(), rows.size()) << stdoutText;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<std::string>& row = rows[i];
        EXPECT_EQ(row[Column("generation")], std::to_string(i + 1));
        const ProgressLine& line = progress.at(static_cast<unsigned>(i + 1));
        EXPECT_EQ(row[Column("finished")], std::to_string(line.finished));
        EXPECT_NEAR(std::strtof(row[Column("mean_fins")].c_str(), nullptr), line.meanFins, 0.0051f); // printed with two decimals
        if (line.finished == 0) {
            EXPECT_EQ(row[Column("best_time")], "");
            continue;
        }
        const float best = std::strtof(row[Column("best_time")].c_str(), nullptr);
        const float median = std::strtof(row[Column("median_time")].c_str(), nullptr);
        const float worst = std::strtof(row[Column("worst_time")].c_str(), nullptr);
        EXPECT_EQ(best, line.best);
        EXPECT_EQ(median, line.median);
        EXPECT_LE(best, median);
        EXPECT_LE(median, worst);
        EXPECT_LE(std::stoul(row[Column("parents")]), line.finished);
    }
}

TEST(StatisticsRun, ATwoGenerationRunWritesTheHeaderAndTwoRowsInTheCallersFolder)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--frames 24000 --stats s.csv"), 0);
    const std::vector<std::vector<std::string>> rows = CsvRows(run.dir.Read("s.csv"));
    ASSERT_EQ(rows.size(), 2u);
    for (const std::vector<std::string>& row : rows)
        EXPECT_EQ(row[Column("steps")], "12000");
    EXPECT_EQ(rows[1][Column("end_step")], "24000");
    ExpectRowsMatchProgress(rows, run.dir.Read("stdout.txt"));
    EXPECT_FALSE(std::filesystem::exists(run.dir / "Data" / "s.csv"));
}

// Each generation's steps run from the previous generation's end, not the first's.
TEST(StatisticsRun, EachGenerationsStepsCountFromThePreviousEnd)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--frames 36000 --stats s.csv"), 0);
    const std::vector<std::vector<std::string>> rows = CsvRows(run.dir.Read("s.csv"));
    ASSERT_EQ(rows.size(), 3u);
    unsigned long previousEnd = 0;
    for (const std::vector<std::string>& row : rows) {
        const unsigned long end = std::stoul(row[Column("end_step")]);
        EXPECT_EQ(std::stoul(row[Column("steps")]), end - previousEnd);
        EXPECT_EQ(row[Column("steps")], "12000");
        previousEnd = end;
    }
    EXPECT_EQ(previousEnd, 36000u);
}

TEST(StatisticsRun, ABadStatisticsFileStopsBeforeStartUp)
{
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {{"--stats", "--stats needs a file name"},
                          {"--stats .", "cannot write the statistics file"},
                          {"--stats missing/s.csv", "cannot write the statistics file"}};
    for (const Case& c : cases) {
        ProgramRun run;
        EXPECT_EQ(run.Run(std::string("--frames 5 ") + c.arguments), 2) << c.arguments;
        const std::string error = run.dir.Read("stderr.txt");
        const std::string reason = error.substr(0, error.find('\n'));
        EXPECT_NE(reason.find(c.message), std::string::npos) << c.arguments << ": " << error;
        EXPECT_FALSE(std::filesystem::exists(run.dir / "Log.txt") &&
                     run.dir.Read("Log.txt").find("MainApp.cpp") != std::string::npos)
            << c.arguments;
    }
}

TEST(StatisticsRun, AnEmptyStatisticsFileNameIsRefused)
{
    // Parsed directly: an empty argument is quoted differently by every shell.
    const char* const argv[] = {"swimlab", "--stats", ""};
    ProgramOptions options;
    std::string error;
    EXPECT_FALSE(ParseProgramOptions(3, argv, options, error));
    EXPECT_EQ(error, "--stats needs a file name");
}

// Showing, hiding and showing the overlay again over a whole generation.
const std::string TOGGLES = "30 key 59 down\n31 key 59 up\n5000 key 59 down\n5001 key 59 up\n"
                            "9000 key 59 down\n9001 key 59 up\n";

TEST(StatisticsRun, TheOverlayChangesNeitherTheSimulationNorTheProgress)
{
    ProgramRun plain, shown;
    ASSERT_EQ(plain.Run("--frames 12000 --dump-state state.txt"), 0);
    ASSERT_EQ(shown.Run("--frames 12000 --dump-state state.txt --overlay", TOGGLES), 0);
    EXPECT_EQ(plain.dir.Read("state.txt"), shown.dir.Read("state.txt"));
    EXPECT_EQ(plain.dir.Read("stdout.txt"), shown.dir.Read("stdout.txt"));
    EXPECT_FALSE(plain.dir.Read("state.txt").empty());
}

TEST(StatisticsRun, WithTheOverlayHiddenEveryPixelIsAsWithoutIt)
{
    ProgramRun plain, hiddenAgain, hiddenAtOnce;
    ASSERT_EQ(plain.Run("--frames 120 --screenshot shot.png"), 0);
    // Shown over the 60th frame, hidden again before the 120th.
    ASSERT_EQ(hiddenAgain.Run("--frames 120 --screenshot shot.png", "30 key 59 down\n31 key 59 up\n90 key 59 down\n"),
              0);
    ASSERT_EQ(hiddenAtOnce.Run("--frames 120 --screenshot shot.png --overlay", "1 key 59 down\n"), 0);
    const Picture expected((plain.dir / "shot.png").string());
    ASSERT_TRUE(expected.Loaded());
    EXPECT_EQ(Picture((hiddenAgain.dir / "shot.png").string()).rgb, expected.rgb);
    EXPECT_EQ(Picture((hiddenAtOnce.dir / "shot.png").string()).rgb, expected.rgb);
}

TEST(StatisticsRun, TheShownOverlayDarkensItsPanelAndWritesInWhite)
{
    ProgramRun plain, shown;
    ASSERT_EQ(plain.Run("--frames 60 --screenshot shot.png"), 0);
    ASSERT_EQ(shown.Run("--frames 60 --screenshot shot.png --overlay"), 0);
    const Picture under((plain.dir / "shot.png").string());
    const Picture over((shown.dir / "shot.png").string());
    ASSERT_TRUE(under.Loaded());
    ASSERT_TRUE(over.Loaded());
    // A bare stretch of the panel: its colour 0x101820 at alpha 0xC0 over the frame.
    const int alpha = 0xC0;
    const int panel[3] = {0x10, 0x18, 0x20};
    int blended = 0, total = 0;
    for (int y = 125; y < 185; ++y)
        for (int x = 450; x < 700; ++x) {
            ++total;
            bool matches = true;
            for (int channel = 0; channel < 3; ++channel) {
                const int shift = 16 - 8 * channel;
                const int below = static_cast<int>((under.At(x, y) >> shift) & 0xFF);
                const int seen = static_cast<int>((over.At(x, y) >> shift) & 0xFF);
                const int expected = (panel[channel] * alpha + below * (255 - alpha)) / 255;
                matches = matches && std::abs(seen - expected) <= 2;
            }
            blended += matches ? 1 : 0;
        }
    EXPECT_EQ(blended, total);
    // "Generation 1 of 20" on the first line, in white.
    EXPECT_GT(CountWhite(over, 30, 100, 200, 122), 100);
    EXPECT_EQ(CountWhite(under, 30, 100, 200, 122), 0);
}

// The run the overlay is made for: twenty generations, then play, the chart
// with one bar per generation, as high as its finishers.
TEST(StatisticsRun, AfterTwentyGenerationsTheChartShowsABarForEachAsHighAsItsFinishers)
{
    ProgramRun run;
    // Page Up held: one breeding step in 300 is drawn, which keeps the run short.
    ASSERT_EQ(run.Run("--frames 240100 --stats s.csv --overlay --screenshot shot.png", "1 key 201 down\n"), 0);
    const std::vector<std::vector<std::string>> rows = CsvRows(run.dir.Read("s.csv"));
    ASSERT_EQ(rows.size(), 20u);
    ExpectRowsMatchProgress(rows, run.dir.Read("stdout.txt"));

    const Picture shot((run.dir / "shot.png").string());
    ASSERT_TRUE(shot.Loaded());
    // The bars stand on the chart's base: the lowest row holding bar pixels.
    int base = -1;
    for (int y = 0; y < shot.height; ++y)
        if (shot.Count(BAR_COLOUR, 0, y, shot.width, y + 1) > 0)
            base = y;
    ASSERT_GT(base, 0);
    struct Bar {
        int left, right, height;
    };
    std::vector<Bar> bars;
    for (int x = 0; x < shot.width; ++x) {
        if (shot.At(x, base) != BAR_COLOUR)
            continue;
        if (bars.empty() || bars.back().right != x - 1)
            bars.push_back({x, x, 0});
        bars.back().right = x;
        // The best-time line crosses bars: a bar reaches up to its highest
        // bar pixel, looked for no higher than the chart's top.
        for (int h = PLOT_HEIGHT + 1; h > 0; --h)
            if (base - h + 1 >= 0 && shot.At(x, base - h + 1) == BAR_COLOUR) {
                bars.back().height = std::max(bars.back().height, h);
                break;
            }
    }
    std::vector<unsigned> finished;
    for (const std::vector<std::string>& row : rows)
        if (std::stoul(row[Column("finished")]) > 0)
            finished.push_back(static_cast<unsigned>(std::stoul(row[Column("finished")])));
    ASSERT_EQ(bars.size(), finished.size());
    const float pixelsPerFinisher = static_cast<float>(PLOT_HEIGHT) / 64.0f;
    for (std::size_t i = 0; i < bars.size(); ++i)
        EXPECT_NEAR(bars[i].height, finished[i] * pixelsPerFinisher, 1.5f) << "bar " << i;
}

} // namespace
