#include "platform/portable/TurnPacer.h"

#include <thread>

CTurnPacer::Clock::time_point CTurnPacer::NextDeadline(Clock::time_point now)
{
    if (pace == 0)
        return now;
    const Clock::duration period = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / pace;
    deadline += period;
    // More than a period behind (also on the first paced turn): the lost
    // time is given up and the count goes on from now.
    if (deadline < now - period)
        deadline = now;
    return deadline;
}

void CTurnPacer::Wait()
{
    if (pace > 0)
        std::this_thread::sleep_until(NextDeadline(Clock::now()));
}
