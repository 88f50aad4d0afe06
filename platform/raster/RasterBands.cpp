#include "platform/raster/RasterBands.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Workers that wait for a job, started once and joined at exit.
class BandThreads {
public:
    explicit BandThreads(int workers)
    {
        try {
            for (int i = 1; i <= workers; ++i)
                threads.emplace_back([this, i] { Work(i); });
        } catch (const std::system_error&) {
            // Fewer threads than asked: the frame is shaded in fewer bands.
        }
    }
    ~BandThreads()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& t : threads)
            t.join();
    }
    int Bands() const { return static_cast<int>(threads.size()) + 1; }

    void Run(int bands, const std::function<void(int, bool)>& shade)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            job = &shade;
            jobBands = bands;
            arrived = 0;
            finished = 0;
            ++generation;
        }
        wake.notify_all();
        Take(0);
        std::unique_lock<std::mutex> lock(mutex);
        allFinished.wait(lock, [this] { return finished == jobBands; });
        job = nullptr;
    }

private:
    void Work(int band)
    {
        unsigned seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return stopping || generation != seen; });
                if (stopping)
                    return;
                seen = generation;
                if (band >= jobBands)
                    continue;
            }
            Take(band);
        }
    }

    // One band's two parts, the second once every band has done its first.
    void Take(int band)
    {
        const std::function<void(int, bool)>& shade = *job;
        shade(band, false);
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (++arrived == jobBands)
                firstPartsDone.notify_all();
            else
                firstPartsDone.wait(lock, [this] { return arrived == jobBands; });
        }
        shade(band, true);
        std::lock_guard<std::mutex> lock(mutex);
        if (++finished == jobBands)
            allFinished.notify_one();
    }

    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake, firstPartsDone, allFinished;
    // Under the mutex.
    const std::function<void(int, bool)>* job = nullptr;
    int jobBands = 0, arrived = 0, finished = 0;
    unsigned generation = 0;
    bool stopping = false;
};

BandThreads& Threads()
{
    static BandThreads threads(static_cast<int>(std::min(std::thread::hardware_concurrency(), unsigned{MAX_BANDS})) - 1);
    return threads;
}

} // namespace

int BandsFor(int width, int height)
{
    if (std::int64_t{width} * height < BANDED_FRAME_PIXELS || std::thread::hardware_concurrency() < 2)
        return 1;
    return Threads().Bands();
}

void RunInBands(int bands, const std::function<void(int, bool)>& shade)
{
    Threads().Run(bands, shade);
}
