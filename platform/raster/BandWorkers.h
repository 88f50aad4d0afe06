// Threads that shade a frame's horizontal bands side by side. Each thread,
// the caller's too, takes the next band not yet taken until none is left,
// so a band heavier than the others holds up only its own thread. Run
// returns when every band is done: nothing runs between frames.
#pragma once

#include <atomic>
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
    // A round is published by bumping `round` after the fields it reads.
    std::atomic<unsigned> round{0};
    std::atomic<int> nextBand{0};
    std::atomic<int> busyThreads{0};
    int roundBands = 0;
    Thunk roundThunk = nullptr;
    const void* roundWork = nullptr;
    bool stopping = false;
};

} // namespace raster
