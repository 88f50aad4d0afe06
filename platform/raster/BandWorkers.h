// Threads that shade a frame's horizontal bands side by side. Each thread,
// the caller's too, takes the next band not yet taken until none is left,
// so a band heavier than the others holds up only its own thread. Run
// returns when every band is done: nothing runs between frames.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace raster {

class BandWorkers {
public:
    BandWorkers() = default;
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    // Runs work(band) for bands 0 … bands − 1 on the calling thread and,
    // when there are several bands, on one thread per further hardware
    // thread, started the first time and then kept.
    template <typename Work> void Run(int bands, const Work& work)
    {
        RunBands(bands, [](const void* w, int band) { (*static_cast<const Work*>(w))(band); }, &work);
    }

    // Threads worth shading on, the caller's included: the machine's, at most
    // MAX_THREADS (past that the frame's serial part dominates).
    static int HardwareThreads();
    static constexpr int MAX_THREADS = 8;

private:
    using Thunk = void (*)(const void* work, int band);
    void RunBands(int bands, Thunk thunk, const void* work);
    void TakeBands();
    void Serve();

    std::vector<std::thread> threads;
    // A round's fields are set under the mutex before `round` is bumped, and
    // stay as they are until every thread is done with it. Sleeping and
    // waking go through condition variables: the atomic waits of some
    // standard libraries lose wake-ups where the system has no futex.
    std::mutex mutex;
    std::condition_variable started, finished;
    unsigned round = 0;
    int busyThreads = 0;
    std::atomic<int> nextBand{0};
    int roundBands = 0;
    Thunk roundThunk = nullptr;
    const void* roundWork = nullptr;
    bool stopping = false;
};

} // namespace raster
