#include "platform/raster/BandWorkers.h"

#include <algorithm>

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
#ifdef __EMSCRIPTEN__
    return 1; // the page's module is built without threads
#else
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(hardware), 1, MAX_THREADS);
#endif
}

void BandWorkers::TakeBands()
{
    for (int band; (band = nextBand.fetch_add(1, std::memory_order_relaxed)) < roundBands;)
        roundThunk(roundWork, band);
}

void BandWorkers::RunBands(int bands, Thunk thunk, const void* work)
{
    if (bands <= 1 || HardwareThreads() == 1) {
        for (int band = 0; band < bands; ++band)
            thunk(work, band);
        return;
    }
    if (threads.empty())
        for (int i = 1; i < HardwareThreads(); ++i)
            threads.emplace_back([this] { Serve(); });
    {
        std::lock_guard<std::mutex> lock(mutex);
        roundBands = bands;
        roundThunk = thunk;
        roundWork = work;
        nextBand.store(0, std::memory_order_relaxed);
        busyThreads = static_cast<int>(threads.size());
        ++round;
    }
    started.notify_all();
    TakeBands();
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [this] { return busyThreads == 0; });
}

void BandWorkers::Serve()
{
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        started.wait(lock, [&] { return stopping || round != seen; });
        if (stopping)
            return;
        seen = round;
        lock.unlock();
        TakeBands();
        lock.lock();
        if (--busyThreads == 0)
            finished.notify_one();
    }
}

} // namespace raster
