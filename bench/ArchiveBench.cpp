// The archive's costs: the headless unattended phase (the drawing with its
// pixel work skipped, as a headless run does) without and with an archive
// written as it goes (archive:0, archive:1; compare the two within one run),
// with the archive's size per generation; and the start of a replay.
#include "app/Archive.h"
#include "tests/support/StandaloneWorld.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

// An archive's path in the system's temporary folder, removed with its log when it goes.
struct BenchArchive {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("swimlab-bench-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".sqlite"))
                           .string();
    BenchArchive() { Remove(); }
    ~BenchArchive() { Remove(); }
    void Remove() const
    {
        std::error_code code;
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path + suffix, code);
    }
};

std::uintmax_t ArchiveBytes(const std::string& path)
{
    std::uintmax_t bytes = 0;
    std::error_code code;
    for (const char* suffix : {"", "-wal"})
        if (std::filesystem::exists(path + suffix, code))
            bytes += std::filesystem::file_size(path + suffix, code);
    return bytes;
}

void BM_ArchivedUnattendedPhase(benchmark::State& state)
{
    const bool archived = state.range(0) != 0;
    double kilobytesPerGeneration = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchArchive file;
        const std::string& path = file.path;
        {
            StandaloneWorld bench;
            bench.device->SkipPixelWork(true);
            CWorld& world = *bench.world;
            CArchive archive;
            std::string error;
            if (archived && !(archive.Open(path.c_str(), ArchivedRunIdentity{}, error) && archive.Begin(world, error)))
                state.SkipWithError(error.c_str());
            state.ResumeTiming();
            while (!world.playMode) {
                bench.input->UpdateAll();
                SetupTransforms();
                world.Step();
                if (archived)
                    archive.AfterStep(world, error);
                if (world.drawFlag || world.paused) {
                    bench.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
                    bench.device->BeginScene();
                    world.Draw();
                    bench.device->EndScene();
                }
                if (archived)
                    archive.AfterTurn(world, error);
            }
            state.PauseTiming();
        }
        if (archived)
            kilobytesPerGeneration = static_cast<double>(ArchiveBytes(path)) / 1024.0 / UNATTENDED_GENERATIONS;
        state.ResumeTiming();
    }
    state.counters["kb_per_generation"] = kilobytesPerGeneration;
}
BENCHMARK(BM_ArchivedUnattendedPhase)->ArgName("archive")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The start of a replay of the generation furthest from its keyframe.
void BM_ReplayStart(benchmark::State& state)
{
    BenchArchive file;
    const std::string& path = file.path;
    {
        CWorld world;
        CArchive archive;
        std::string error;
        archive.Open(path.c_str(), ArchivedRunIdentity{}, error);
        archive.Begin(world, error);
        while (!world.playMode) {
            world.Step();
            archive.AfterStep(world, error);
            archive.AfterTurn(world, error);
        }
    }
    const std::uint32_t generation = KEYFRAME_INTERVAL; // KEYFRAME_INTERVAL − 1 generations run first
    for (auto _ : state) {
        ReplayStart start;
        std::string error;
        if (!ReadReplayStart(path.c_str(), generation, start, error))
            state.SkipWithError(error.c_str());
        CWorld world;
        StartReplay(start, generation, world);
        benchmark::DoNotOptimize(world.frameCounter);
    }
}
BENCHMARK(BM_ReplayStart)->Unit(benchmark::kMillisecond);

} // namespace
