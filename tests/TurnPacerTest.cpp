// The pace of the loop's turns: one period apart, a late turn made up for,
// a stall not, nothing without a pace.
#include "platform/portable/TurnPacer.h"

#include <gtest/gtest.h>

namespace {

using Clock = CTurnPacer::Clock;
using std::chrono::milliseconds;

TEST(TurnPacer, TurnsEndOnePeriodApartALateOneIsMadeUpForAndAStallIsNot)
{
    CTurnPacer pacer;
    pacer.SetPace(100); // 10 ms a turn
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(pacer.NextDeadline(start), start) << "the first paced turn ends at once";
    EXPECT_EQ(pacer.NextDeadline(start + milliseconds(3)), start + milliseconds(10));
    EXPECT_EQ(pacer.NextDeadline(start + milliseconds(12)), start + milliseconds(20))
        << "counted from the last deadline, not from the turn's end";
    EXPECT_EQ(pacer.NextDeadline(start + milliseconds(35)), start + milliseconds(30))
        << "late by less than a period: no wait";
    EXPECT_EQ(pacer.NextDeadline(start + milliseconds(36)), start + milliseconds(40)) << "and the rate holds";
    EXPECT_EQ(pacer.NextDeadline(start + milliseconds(61)), start + milliseconds(61)) << "a stall starts afresh";
    EXPECT_EQ(pacer.NextDeadline(start + milliseconds(62)), start + milliseconds(71)) << "with no burst after it";
}

TEST(TurnPacer, WithoutAPaceATurnEndsWhenItIsDoneAndSwitchingItOnStartsAfresh)
{
    CTurnPacer pacer;
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(pacer.NextDeadline(start), start);
    pacer.SetPace(50);
    EXPECT_EQ(pacer.NextDeadline(start + milliseconds(1)), start + milliseconds(1));
    EXPECT_EQ(pacer.NextDeadline(start + milliseconds(2)), start + milliseconds(21));
    pacer.SetPace(0);
    EXPECT_EQ(pacer.NextDeadline(start + milliseconds(5)), start + milliseconds(5));
    pacer.SetPace(50);
    EXPECT_EQ(pacer.NextDeadline(start + milliseconds(500)), start + milliseconds(500)) << "the old count is gone";
}

} // namespace
