#include "engine/services/Random.h"

#include <gtest/gtest.h>

TEST(Random, FirstResultsFromTheStartSeed)
{
    CRandom random;
    const int expected[] = {43672, 21520, 20895, 25213, 40731};
    for (int value : expected)
        EXPECT_EQ(random.NextRandom(), value);
}

TEST(Random, ResultsStayInSixteenBitsAndFractionsInTheUnitInterval)
{
    CRandom random{12345};
    for (int i = 0; i < 200000; ++i) {
        const int r = random.NextRandom();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 65535);
        const float f = static_cast<float>(r) * RANDOM_TO_FRACTION;
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_EQ(65535.0f * RANDOM_TO_FRACTION, 1.0f);
}
