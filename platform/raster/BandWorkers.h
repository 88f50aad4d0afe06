// Threads that shade a frame's horizontal bands side by side. A round runs
// one piece of work on every thread; Run's work takes the next band not yet
// taken until none is left, so a band heavier than the others holds up only
// its own thread. Nothing runs between rounds.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace raster {

// A moment's wait in a spin loop, leaving the core's resources to the
// thread that shares it.
inline void SpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    for (int i = 0; i < 16; ++i)
        __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

class BandWorkers {
public:
    BandWorkers() = default;
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    // Runs work(band) for bands 0 … bands − 1 on the calling thread and,
    // when there are several bands, on the other threads too.
    template <typename Work> void Run(int bands, const Work& work)
    {
        RunBands(bands, [](const void* w, int band) { (*static_cast<const Work*>(w))(band); }, &work);
    }

    // Starts work(thread) on each of the other threads, 1 … Threads() − 1,
    // started the first time and then kept; the caller goes on meanwhile.
    // Join returns once every one of them has returned. `work` must stay
    // alive until then.
    template <typename Work> void Start(const Work& work)
    {
        StartRound([](const void* w, int thread) { (*static_cast<const Work*>(w))(thread); }, &work);
    }
    void Join();

    // Threads worth shading on, the caller's included: the machine's, at most
    // MAX_THREADS (past that the frame's serial part dominates).
    static int HardwareThreads();
    static constexpr int MAX_THREADS = 8;

private:
    using Thunk = void (*)(const void* work, int index);
    void RunBands(int bands, Thunk thunk, const void* work);
    void StartRound(Thunk thunk, const void* work);
    void Serve(int thread);

    std::vector<std::thread> threads;
    // A round's fields are set under the mutex before `round` is bumped, and
    // stay as they are until every thread is done with it. Sleeping and
    // waking go through condition variables: the atomic waits of some
    // standard libraries lose wake-ups where the system has no futex.
    std::mutex mutex;
    std::condition_variable started, finished;
    unsigned round = 0;
    // The caller wakes one thread and that one the others: waking each
    // costs its waker a system call, on some machines a long one.
    int toWake = 0;
    std::atomic<int> busyThreads{0}; // changed under the mutex
    Thunk roundThunk = nullptr;
    const void* roundWork = nullptr;
    bool stopping = false;
};

} // namespace raster
