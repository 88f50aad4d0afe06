// Ranking of a population copy by finish time, fastest first. The order of
// equal finish times follows from this exact sort and decides which
// creatures breed, so it must not be replaced by a library sort.
#pragma once

#include "creature/Creature.h"

#include <span>

bool RanksBefore(const CCreature& a, const CCreature& b);
void SortByRank(std::span<CCreature> creatures);
