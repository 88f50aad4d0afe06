#include "creature/Goals.h"

std::vector<GoalPoint> GoalList;
float StepClock = 0.0f;
