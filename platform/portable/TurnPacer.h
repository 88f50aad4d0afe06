// Holds the loop's turns to a number a second: each turn ends one period
// after the previous one. A turn that ends late by less than a period (a
// sleep that overslept, a slow frame) is made up for by the next, so the
// rate holds on average; one later than that starts the count afresh, so a
// stall is never followed by a burst of quick turns.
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
