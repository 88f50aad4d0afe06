// The process-wide goals and step clock that every creature's physics step
// reads: the world writes them, the creatures eat from the goals' stores.
#pragma once

#include <vector>

struct GoalPoint {
    float x, y, z; // tank coordinates; z is always 0
    float store;   // energy the goal still holds
};

extern std::vector<GoalPoint> GoalList;
// Simulation steps since the current goals were set.
extern float StepClock;
