// What a headless run prints while it breeds: one line per ended generation
// (how many finished, the best and the median finish time, the mean fin
// count) and one when play begins.
#pragma once

#include <cstdint>

class CWorld;

class CProgressReport {
public:
    // Called after every world step; prints what changed since the last call.
    void AfterStep(const CWorld& world);
    // After a load: what the world has already done counts as reported.
    void Resume(const CWorld& world);

private:
    std::uint32_t reportedGeneration = 0;
    bool reportedPlay = false;
};
