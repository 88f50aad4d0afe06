// A goal the creatures swim to. The world owns the ordered list of them
// (CWorld::goals) and hands it to every creature's physics step, which eats
// from the goals' stores.
#pragma once

#include <cstddef>

struct GoalPoint {
    float x, y, z; // tank coordinates; z is always 0
    float store;   // energy the goal still holds
};

// Goals the world has room for without reallocating.
constexpr std::size_t GOAL_LIST_RESERVE = 8;
