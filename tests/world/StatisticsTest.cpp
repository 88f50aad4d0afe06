// Statistics of a generation from small hand-made populations, the play
// arrivals, and the CSV rows they become.
#include "creature/Ranking.h"
#include "tests/support/Fins.h"
#include "tests/support/TempFolder.h"
#include "world/Statistics.h"
#include "world/StatisticsCsv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <vector>

namespace {

CCreature Finisher(float finishTime)
{
    CCreature c;
    c.finished = true;
    c.finishTime = finishTime;
    return c;
}

TEST(Statistics, AGenerationGivesExactlyTheFiguresOfItsCreatures)
{
    // Ranked: two finishers (fastest first), one starved, one still swimming.
    std::vector<CCreature> ranked(4);
    ranked[0] = Finisher(100.0f);
    ranked[0].SetSize(2.0f);
    ranked[0].members = {FinAt(0.0f, 1.0f, 30), FinAt(1.0f, 0.5f, 10)};
    ranked[0].age = 20; // 40 firings in 20 steps
    ranked[0].energy = 500.0f;
    ranked[1] = Finisher(300.0f);
    ranked[1].members = {FinAt(0.0f, 1.5f, 5)};
    ranked[1].age = 10;
    ranked[1].energy = 1500.0f;
    ranked[2].energy = -20.0f; // dead: a spent store counts as no energy left
    ranked[2].members = {FinAt(2.0f, 2.0f, 0)};
    ranked[2].age = 0;         // no steps yet: no firing rate
    ranked[3].energy = 2000.0f;
    ranked[3].age = 8;
    ranked[3].SetSize(0.5f);
    ranked[3].members = {FinAt(0.5f, 0.1f, 0)}; // 5 fins for 4 creatures: a mean over the wrong count shows

    const GenerationStatistics s = GatherGenerationStatistics(ranked, 3, 12000, 36000, 2);
    EXPECT_EQ(s.generation, 3u);
    EXPECT_EQ(s.steps, 12000u);
    EXPECT_EQ(s.endFrame, 36000u);
    EXPECT_EQ(s.parents, 2u);
    EXPECT_EQ(s.finished, 2u);
    EXPECT_EQ(s.dead, 1u);
    EXPECT_EQ(s.bestFinishTime, 100.0f);
    EXPECT_EQ(s.medianFinishTime, 200.0f);
    EXPECT_EQ(s.worstFinishTime, 300.0f);
    EXPECT_EQ(s.meanFins, 1.25f);                            // 5 fins, 4 creatures
    EXPECT_EQ(s.meanSize, (2.0f + 1.0f + 1.0f + 0.5f) / 4.0f);
    EXPECT_EQ(s.meanWeight, s.meanSize);                        // weight follows size
    EXPECT_EQ(s.meanFinPower, (1.0f + 0.5f + 1.5f + 2.0f + 0.1f) / 5.0f); // over fins, not creatures
    EXPECT_EQ(s.meanEnergy, (500.0f + 1500.0f + 0.0f + 2000.0f) / 4.0f);
    EXPECT_EQ(s.meanFiringsPerStep, (2.0f + 0.5f + 0.0f + 0.0f) / 4.0f);
}

TEST(Statistics, TheMedianOfTheFinishersIsTheMiddleOneOrTheMeanOfTheTwo)
{
    struct Case {
        std::vector<float> times;
        float median;
    };
    const Case cases[] = {{{42.0f}, 42.0f}, {{10.0f, 11.0f}, 10.5f}, {{1.0f, 2.0f, 9.0f}, 2.0f},
                          {{5.0f, 7.0f, 8.0f, 20.0f}, 7.5f}};
    for (const Case& c : cases) {
        std::vector<CCreature> ranked;
        for (float t : c.times)
            ranked.push_back(Finisher(t));
        ranked.emplace_back(); // one that did not finish comes last and does not count
        const GenerationStatistics s = GatherGenerationStatistics(ranked, 1, 1, 1, 1);
        EXPECT_EQ(s.finished, c.times.size());
        EXPECT_EQ(s.medianFinishTime, c.median) << c.times.size();
        EXPECT_EQ(s.bestFinishTime, c.times.front());
        EXPECT_EQ(s.worstFinishTime, c.times.back());
    }
}

TEST(Statistics, WithoutFinishersOrFinsTheTimesStayUnfinishedAndTheFinPowerZero)
{
    std::vector<CCreature> ranked(3);
    for (CCreature& c : ranked)
        c.energy = 100.0f;
    const GenerationStatistics s = GatherGenerationStatistics(ranked, 1, 12000, 12000, 3);
    EXPECT_EQ(s.finished, 0u);
    EXPECT_EQ(s.dead, 0u);
    EXPECT_EQ(s.bestFinishTime, UNFINISHED_TIME);
    EXPECT_EQ(s.medianFinishTime, UNFINISHED_TIME);
    EXPECT_EQ(s.worstFinishTime, UNFINISHED_TIME);
    EXPECT_EQ(s.meanFinPower, 0.0f);
    EXPECT_EQ(s.meanFins, 0.0f);
    EXPECT_EQ(s.meanEnergy, 100.0f);
}

TEST(Statistics, PlayCountsOnlyTheCreaturesThatArriveInTheStepJustTaken)
{
    std::vector<CCreature> creatures = {Finisher(7.0f), Finisher(9.0f), Finisher(9.0f), CCreature()};
    PlayStatistics play;
    ObservePlayStep(play, creatures, 9.0f);
    EXPECT_EQ(play.finished, 2u);
    EXPECT_EQ(play.bestFinishTime, 9.0f);
    creatures[3] = Finisher(10.0f);
    ObservePlayStep(play, creatures, 10.0f); // the earlier arrivals are not counted again
    EXPECT_EQ(play.finished, 3u);
    EXPECT_EQ(play.bestFinishTime, 9.0f);
}

TEST(StatisticsCsv, RowsHoldEveryFigureAndLeaveTheTimesEmptyWithoutFinishers)
{
    GenerationStatistics s;
    s.generation = 2;
    s.steps = 5000;
    s.endFrame = 17000;
    s.finished = 3;
    s.dead = 4;
    s.bestFinishTime = 1234.0f;
    s.medianFinishTime = 2000.5f;
    s.worstFinishTime = 11999.0f;
    s.parents = 3;
    s.meanFins = 4.25f;
    s.meanSize = 0.1f;
    s.meanWeight = 1.0f / 3.0f;
    s.meanFinPower = 0.5f;
    s.meanEnergy = 7000.0f;
    s.meanFiringsPerStep = 0.375f;
    char row[512];
    FormatStatisticsRow(s, row, sizeof row);
    EXPECT_STREQ(row, "2,5000,17000,3,4,1234,2000.5,11999,3,4.25,0.100000001,0.333333343,0.5,7000,0.375");
    // Nine significant digits give the float back exactly.
    EXPECT_EQ(std::strtof("0.333333343", nullptr), 1.0f / 3.0f);

    s.finished = 0;
    s.bestFinishTime = s.medianFinishTime = s.worstFinishTime = UNFINISHED_TIME;
    FormatStatisticsRow(s, row, sizeof row);
    EXPECT_STREQ(row, "2,5000,17000,0,4,,,,3,4.25,0.100000001,0.333333343,0.5,7000,0.375");

    // As many header columns as fields in a row.
    std::size_t headerCommas = 0;
    const std::string columns = StatisticsCsvHeader();
    for (const char* p = columns.c_str(); *p; ++p)
        headerCommas += *p == ',' ? 1 : 0;
    std::size_t rowCommas = 0;
    for (const char* p = row; *p; ++p)
        rowCommas += *p == ',' ? 1 : 0;
    EXPECT_EQ(headerCommas, rowCommas);
}

TEST(StatisticsCsv, EachRowIsOnDiskAsSoonAsItsGenerationIsAppended)
{
    TempFolder dir;
    const std::string path = (dir / "s.csv").string();
    CStatisticsCsv csv;
    ASSERT_TRUE(csv.Open(path.c_str()));
    const std::string header = StatisticsCsvHeader() + "\r\n";
    EXPECT_EQ(dir.Read("s.csv"), header);
    WorldStatistics statistics;
    statistics.generations.resize(1);
    statistics.generations[0].generation = 1;
    ASSERT_TRUE(csv.Append(statistics));
    const std::string one = dir.Read("s.csv"); // read while the writer still holds the file
    EXPECT_EQ(one.substr(0, header.size()), header);
    EXPECT_EQ(one.substr(header.size(), 2), "1,");
    EXPECT_EQ(one.substr(one.size() - 2), "\r\n");
    ASSERT_TRUE(csv.Append(statistics)); // nothing new: nothing written
    EXPECT_EQ(dir.Read("s.csv"), one);
    statistics.generations.resize(2);
    statistics.generations[1].generation = 2;
    ASSERT_TRUE(csv.Append(statistics));
    EXPECT_EQ(dir.Read("s.csv").substr(one.size(), 2), "2,");
}

TEST(StatisticsCsv, AFileThatCannotBeCreatedFailsToOpen)
{
    TempFolder dir;
    CStatisticsCsv csv;
    EXPECT_FALSE(csv.Open(dir.path.string().c_str())); // a directory
    EXPECT_FALSE(csv.Open((dir / "missing/s.csv").string().c_str()));
    EXPECT_FALSE(csv.Append(WorldStatistics{}));
}

} // namespace
