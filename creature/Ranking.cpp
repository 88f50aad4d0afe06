#include "creature/Ranking.h"

#include <utility>

namespace {

// Ranges of at most this many creatures are left to insertion sort.
constexpr std::ptrdiff_t INSERTION_THRESHOLD = 16;

// Only finish times are compared, so the pivot is kept as one.
bool Before(float a, float b)
{
    return a < b;
}

float MedianFinishTime(const CCreature& first, const CCreature& middle, const CCreature& last)
{
    const float a = first.finishTime, b = middle.finishTime, c = last.finishTime;
    if (Before(a, b)) {
        if (Before(b, c))
            return b;
        return Before(a, c) ? c : a;
    }
    if (Before(a, c))
        return a;
    return Before(b, c) ? c : b;
}

// No bounds checks: the median of three guarantees a stop on both sides.
CCreature* Partition(CCreature* first, CCreature* last, float pivot)
{
    for (;;) {
        while (Before(first->finishTime, pivot))
            ++first;
        --last;
        while (Before(pivot, last->finishTime))
            --last;
        if (last <= first)
            return first;
        std::swap(*first, *last);
        ++first;
    }
}

void PartitionLoop(CCreature* first, CCreature* last)
{
    while (last - first > INSERTION_THRESHOLD) {
        const float pivot = MedianFinishTime(*first, first[(last - first) / 2], last[-1]);
        CCreature* split = Partition(first, last, pivot);
        if (split - first <= last - split) {
            PartitionLoop(first, split);
            first = split;
        } else {
            PartitionLoop(split, last);
            last = split;
        }
    }
}

// Moves *position left past every element it ranks before; something to its
// left must not rank after it.
void UnguardedInsert(CCreature* position)
{
    CCreature value = std::move(*position);
    CCreature* hole = position;
    while (RanksBefore(value, hole[-1])) {
        *hole = std::move(hole[-1]);
        --hole;
    }
    *hole = std::move(value);
}

void InsertionSort(CCreature* first, CCreature* last)
{
    if (first == last)
        return;
    for (CCreature* position = first + 1; position != last; ++position) {
        if (RanksBefore(*position, *first)) {
            CCreature value = std::move(*position);
            std::move_backward(first, position, position + 1);
            *first = std::move(value);
        } else {
            UnguardedInsert(position);
        }
    }
}

} // namespace

bool RanksBefore(const CCreature& a, const CCreature& b)
{
    return a.finishTime < b.finishTime;
}

void SortByRank(std::span<CCreature> creatures)
{
    CCreature* first = creatures.data();
    CCreature* last = first + creatures.size();
    if (last - first <= INSERTION_THRESHOLD) {
        InsertionSort(first, last);
        return;
    }
    PartitionLoop(first, last);
    InsertionSort(first, first + INSERTION_THRESHOLD);
    for (CCreature* position = first + INSERTION_THRESHOLD; position != last; ++position)
        UnguardedInsert(position);
}
