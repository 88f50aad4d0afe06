#include "creature/Ranking.h"
#include "tests/support/RandomDraws.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace {

// A creature tagged by its starting position: its colour and the angle of
// its only member, so a test can see that members move with their creature.
CCreature Tagged(int tag, float finishTime)
{
    CCreature c;
    c.colour[0] = static_cast<float>(tag);
    CFin fin;
    fin.SetAngle(static_cast<float>(tag) * 0.01f);
    c.AddMember(fin);
    c.finishTime = finishTime;
    c.finished = finishTime != UNFINISHED_TIME;
    return c;
}

std::vector<CCreature> Population(const std::vector<float>& finishTimes)
{
    std::vector<CCreature> population;
    for (std::size_t i = 0; i < finishTimes.size(); ++i)
        population.push_back(Tagged(static_cast<int>(i), finishTimes[i]));
    return population;
}

std::vector<int> Tags(const std::vector<CCreature>& population)
{
    std::vector<int> tags;
    for (const CCreature& c : population) {
        tags.push_back(static_cast<int>(c.colour[0]));
        EXPECT_EQ(c.members.size(), 1u);
        EXPECT_EQ(c.members[0].angle, c.colour[0] * 0.01f) << "members left their creature";
    }
    return tags;
}

TEST(Ranking, RanksBeforeIsAStrictFinishTimeOrder)
{
    EXPECT_TRUE(RanksBefore(Tagged(0, 120.0f), Tagged(1, 300.0f)));
    EXPECT_FALSE(RanksBefore(Tagged(0, 300.0f), Tagged(1, 120.0f)));
    EXPECT_FALSE(RanksBefore(Tagged(0, 300.0f), Tagged(1, 300.0f)));
    EXPECT_FALSE(RanksBefore(Tagged(0, UNFINISHED_TIME), Tagged(1, UNFINISHED_TIME)));
    EXPECT_TRUE(RanksBefore(Tagged(0, 11999.0f), Tagged(1, UNFINISHED_TIME)));
}

TEST(Ranking, FinishersComeFirstFastestFirst)
{
    std::vector<CCreature> population = Population({500.0f, 120.0f, UNFINISHED_TIME, 300.0f});
    SortByRank(population);
    EXPECT_EQ(Tags(population), (std::vector<int>{1, 3, 0, 2}));
}

TEST(Ranking, EmptyAndSingleArraysStayAsTheyAre)
{
    std::vector<CCreature> none;
    SortByRank(none);
    EXPECT_TRUE(none.empty());
    std::vector<CCreature> one = Population({7.0f});
    SortByRank(one);
    EXPECT_EQ(Tags(one), (std::vector<int>{0}));
}

// Equal finish times show which steps ran: insertion sort alone keeps their
// order, one partition of 17 swaps them end for end around the middle.
TEST(Ranking, SixteenTiesAreLeftInOrderSeventeenArePartitioned)
{
    std::vector<CCreature> sixteen = Population(std::vector<float>(16, UNFINISHED_TIME));
    SortByRank(sixteen);
    std::vector<int> inOrder(16);
    for (int i = 0; i < 16; ++i)
        inOrder[i] = i;
    EXPECT_EQ(Tags(sixteen), inOrder);

    std::vector<CCreature> seventeen = Population(std::vector<float>(17, UNFINISHED_TIME));
    SortByRank(seventeen);
    std::vector<int> reversed(17);
    for (int i = 0; i < 17; ++i)
        reversed[i] = 16 - i;
    EXPECT_EQ(Tags(seventeen), reversed);
}

TEST(Ranking, TiesAmongFinishersFollowTheAlgorithmNotPopulationOrder)
{
    // 18 creatures: the pivot is the median of 50 (first), 50 (middle) and 10 (last).
    std::vector<float> times(18, 50.0f);
    times[17] = 10.0f;
    std::vector<CCreature> population = Population(times);
    SortByRank(population);
    // The partition swaps the outer pairs inwards; the insertion passes move no tie.
    std::vector<int> expected(18);
    for (int i = 0; i < 18; ++i)
        expected[i] = 17 - i;
    EXPECT_EQ(Tags(population), expected);
}

// Seventeen creatures, all at 20 but the first, the middle and the last: the
// pivot is their median, and which one it is shows in where the ties end up.
// Every order of the three, ties included; a pivot picked wrongly reorders
// the ties or never ends the partition.
TEST(Ranking, ThePivotIsTheMedianOfFirstMiddleAndLast)
{
    const struct {
        float firstMiddleLast[3];
        std::vector<int> tags;
    } cases[] = {
        {{10, 20, 30}, {0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 16}},
        {{10, 30, 20}, {0, 16, 15, 14, 13, 12, 11, 10, 9, 7, 6, 5, 4, 3, 2, 1, 8}},
        {{20, 10, 30}, {8, 15, 14, 13, 12, 11, 10, 9, 7, 6, 5, 4, 3, 2, 1, 0, 16}},
        {{20, 30, 10}, {16, 15, 14, 13, 12, 11, 10, 9, 7, 6, 5, 4, 3, 2, 1, 0, 8}},
        {{30, 10, 20}, {8, 16, 15, 14, 13, 12, 11, 10, 9, 7, 6, 5, 4, 3, 2, 1, 0}},
        {{30, 20, 10}, {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {{10, 10, 20}, {8, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16}},
        {{20, 10, 10}, {16, 8, 2, 3, 4, 5, 6, 7, 1, 9, 10, 11, 12, 13, 14, 15, 0}},
        {{10, 20, 10}, {16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {{20, 20, 10}, {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {{10, 20, 20}, {0, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        std::vector<float> times(17, 20.0f);
        times[0] = c.firstMiddleLast[0];
        times[8] = c.firstMiddleLast[1];
        times[16] = c.firstMiddleLast[2];
        std::vector<CCreature> population = Population(times);
        SortByRank(population);
        EXPECT_EQ(Tags(population), c.tags)
            << c.firstMiddleLast[0] << " " << c.firstMiddleLast[1] << " " << c.firstMiddleLast[2];
    }
}

TEST(Ranking, RandomPopulationsSortAndRepeat)
{
    ShadowRandom random(2024);
    for (const int size : {2, 15, 16, 17, 31, 64, 65, 200}) {
        std::vector<float> times;
        for (int i = 0; i < size; ++i) {
            const int draw = random.Next();
            // Many ties and many unfinished creatures, as in real generations.
            times.push_back(draw % 3 == 0 ? UNFINISHED_TIME : static_cast<float>(draw % 40));
        }
        std::vector<CCreature> population = Population(times);
        const std::vector<CCreature> live = population;
        SortByRank(population);
        std::vector<CCreature> again = live;
        SortByRank(again);

        SCOPED_TRACE(size);
        std::vector<float> sortedTimes = times;
        std::sort(sortedTimes.begin(), sortedTimes.end());
        std::vector<int> tags = Tags(population);
        for (int i = 0; i < size; ++i)
            EXPECT_EQ(population[i].finishTime, sortedTimes[i]) << i;
        EXPECT_EQ(Tags(again), tags);
        std::sort(tags.begin(), tags.end());
        for (int i = 0; i < size; ++i)
            EXPECT_EQ(tags[i], i);
        EXPECT_EQ(Tags(live)[size - 1], size - 1); // the copy sorted, never the original
    }
}

} // namespace
