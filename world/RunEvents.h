// The run's events while breeding: a generation's first finisher, and a new
// best finish time of the run. Shown in the statistics overlay when asked
// (--events, --pause-on), and they can pause the run. They never change the
// simulation unless a pause is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class PauseOn : std::uint8_t { NONE, FIRST_FINISH, BEST };

struct RunEvent {
    std::uint32_t generation = 0; // 1 for the first
    std::uint32_t time = 0;       // the step the first finisher finished at
    bool best = false;            // also the run's best time so far
};

constexpr std::size_t RECENT_EVENTS = 3; // the overlay lists the latest ones

struct RunEvents {
    bool shown = false;
    PauseOn pauseOn = PauseOn::NONE;
    bool pausedByEvent = false; // the run was paused by the last event
    std::vector<RunEvent> recent; // oldest first
};

// "generation 12: first finisher at step 3 115", "new best time 1 942"; the
// lines an event shows, the second empty unless it is a best.
std::string FirstFinisherText(const RunEvent& event);
std::string BestTimeText(const RunEvent& event);
