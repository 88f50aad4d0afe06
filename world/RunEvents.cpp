// The events' texts, and noticing them in the generation cycle.
#include "world/RunEvents.h"

#include "world/World.h"

#include <algorithm>

namespace {

// 3115 as "3 115": thousands apart by a space.
std::string Grouped(std::uint32_t value)
{
    std::string digits = std::to_string(value);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, " ");
    return digits;
}

} // namespace

std::string FirstFinisherText(const RunEvent& event)
{
    return "generation " + std::to_string(event.generation) + ": first finisher at step " + Grouped(event.time);
}

std::string BestTimeText(const RunEvent& event) { return event.best ? "new best time " + Grouped(event.time) : ""; }

void CWorld::NoteFirstFinisher()
{
    float time = UNFINISHED_TIME;
    for (const CCreature& creature : creatures)
        if (creature.finished)
            time = std::min(time, creature.finishTime);
    if (time == UNFINISHED_TIME)
        return;
    float best = UNFINISHED_TIME;
    for (const GenerationStatistics& g : statistics.generations)
        best = std::min(best, g.bestFinishTime);
    RunEvent event;
    event.generation = generation + 1;
    event.time = static_cast<std::uint32_t>(time);
    event.best = time < best;
    events.recent.push_back(event);
    if (events.recent.size() > RECENT_EVENTS)
        events.recent.erase(events.recent.begin());
    if (events.pauseOn == PauseOn::FIRST_FINISH || (events.pauseOn == PauseOn::BEST && event.best)) {
        paused = true;
        events.pausedByEvent = true;
    }
}
