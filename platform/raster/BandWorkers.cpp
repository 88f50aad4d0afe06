#include "platform/raster/BandWorkers.h"

#include <algorithm>

namespace raster {

BandWorkers::~BandWorkers()
{
    stopping = true;
    round.fetch_add(1, std::memory_order_release);
    round.notify_all();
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
    roundBands = bands;
    roundThunk = thunk;
    roundWork = work;
    nextBand.store(0, std::memory_order_relaxed);
    busyThreads.store(static_cast<int>(threads.size()), std::memory_order_relaxed);
    round.fetch_add(1, std::memory_order_release);
    round.notify_all();
    TakeBands();
    for (int busy; (busy = busyThreads.load(std::memory_order_acquire)) != 0;)
        busyThreads.wait(busy, std::memory_order_acquire);
}

void BandWorkers::Serve()
{
    unsigned seen = 0;
    for (;;) {
        round.wait(seen, std::memory_order_acquire);
        seen = round.load(std::memory_order_acquire);
        if (stopping)
            return;
        TakeBands();
        if (busyThreads.fetch_sub(1, std::memory_order_acq_rel) == 1)
            busyThreads.notify_one();
    }
}

} // namespace raster
