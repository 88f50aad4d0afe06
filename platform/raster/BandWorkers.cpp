#include "platform/raster/BandWorkers.h"

#include <algorithm>
#include <chrono>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

// How long Join waits awake for the other threads before it sleeps.
constexpr std::chrono::microseconds JOIN_SPIN{200};

// The processors this process may run on: fewer than the machine's when it
// was started on a few of them.
int UsableProcessors()
{
#if defined(__EMSCRIPTEN__)
    return 1; // the page's module is built without threads
#else
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
#endif
    return static_cast<int>(std::thread::hardware_concurrency());
#endif
}

} // namespace

namespace raster {

BandWorkers::~BandWorkers()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    started.notify_all();
    for (std::thread& t : threads)
        t.join();
}

int BandWorkers::HardwareThreads()
{
    // Asked once: the system is read on every call.
    static const int threads = std::clamp(UsableProcessors(), 1, MAX_THREADS);
    return threads;
}

void BandWorkers::RunBands(int bands, Thunk thunk, const void* work)
{
    if (bands <= 1 || HardwareThreads() == 1) {
        for (int band = 0; band < bands; ++band)
            thunk(work, band);
        return;
    }
    std::atomic<int> nextBand{0};
    auto takeBands = [&](int) {
        for (int band; (band = nextBand.fetch_add(1, std::memory_order_relaxed)) < bands;)
            thunk(work, band);
    };
    Start(takeBands);
    takeBands(0);
    Join();
}

void BandWorkers::StartRound(Thunk thunk, const void* work)
{
    if (threads.empty())
        for (int i = 1; i < HardwareThreads(); ++i)
            threads.emplace_back([this, i] { Serve(i); });
    {
        std::lock_guard<std::mutex> lock(mutex);
        roundThunk = thunk;
        roundWork = work;
        busyThreads = static_cast<int>(threads.size());
        toWake = static_cast<int>(threads.size());
        ++round;
    }
    started.notify_one();
}

void BandWorkers::Join()
{
    // When the caller has done its share the others are about done too:
    // waiting awake for them is quicker than sleeping and being woken.
    const auto until = std::chrono::steady_clock::now() + JOIN_SPIN;
    while (busyThreads.load(std::memory_order_acquire) != 0 && std::chrono::steady_clock::now() < until)
        SpinPause();
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [this] { return busyThreads.load() == 0; });
}

void BandWorkers::Serve(int thread)
{
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        started.wait(lock, [&] { return stopping || round != seen; });
        if (stopping)
            return;
        seen = round;
        if (toWake == static_cast<int>(threads.size()))
            started.notify_all(); // the first one up wakes the others
        --toWake;
        const Thunk thunk = roundThunk;
        const void* work = roundWork;
        lock.unlock();
        thunk(work, thread);
        lock.lock();
        if (busyThreads.fetch_sub(1) == 1)
            finished.notify_one();
    }
}

} // namespace raster
