// Holds the loop's turns to a number a second: each turn ends one period
// after the previous one. A turn that took longer ends when it is done and
// the count goes on from there, so slow turns are never made up for by a
// burst of quick ones.
#pragma once

#include <chrono>

class CTurnPacer {
public:
    using Clock = std::chrono::steady_clock;

    // 0: turns run as fast as they come.
    void SetPace(unsigned turnsPerSecond) { pace = turnsPerSecond; }
    unsigned Pace() const { return pace; }
    // When the turn ending at now may end; now itself without a pace.
    Clock::time_point NextDeadline(Clock::time_point now);
    // Sleeps until the next deadline.
    void Wait();

private:
    unsigned pace = 0;
    Clock::time_point deadline{};
};
