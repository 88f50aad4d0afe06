// What --record costs the program per frame at 800 × 600: handing a drawn
// frame of the tank to ffmpeg (its copy for the recorder's writer thread, and
// the wait for that thread while ffmpeg has not yet taken the frame before:
// the encoder's pace when it falls behind). Frames come
// as fast as they are drawn (paced:0, a headless run: the encoder's pace
// decides), or one every display frame of 60 Hz (paced:1, a window). The
// drawing itself is not timed; the encoder's last frames after the run are a
// counter of their own.
#include "platform/VideoRecorder.h"
#include "tests/support/StandaloneWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

const char* const RECORD_NAMES[] = {"bench-record.mp4", "bench-record.webm", "bench-record.mkv"};
constexpr std::chrono::microseconds DISPLAY_FRAME{16667}; // 60 Hz

void BM_RecordFrame(benchmark::State& state)
{
    StandaloneWorld bench;
    CWorld& world = *bench.world;
    const std::filesystem::path video = std::filesystem::temp_directory_path() / RECORD_NAMES[state.range(0)];
    CVideoRecorder recorder;
    std::string error;
    const int width = static_cast<int>(bench.device->BackBufferWidth());
    const int height = static_cast<int>(bench.device->BackBufferHeight());
    if (!recorder.Open(video.string(), width, height, DEFAULT_RECORD_FPS, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool paced = state.range(1) != 0;
    auto frameStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        state.PauseTiming();
        if (paced)
            std::this_thread::sleep_until(frameStart + DISPLAY_FRAME);
        frameStart = std::chrono::steady_clock::now();
        world.StepGeneration();
        bench.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        bench.device->BeginScene();
        world.Draw();
        bench.device->EndScene();
        state.ResumeTiming();
        recorder.WriteFrame(bench.device->BackBufferPixels(), width, height);
    }
    const auto start = std::chrono::steady_clock::now();
    if (!recorder.Finish(error))
        state.SkipWithError(error.c_str());
    const std::chrono::duration<double, std::milli> finish = std::chrono::steady_clock::now() - start;
    state.counters["finish_ms"] = finish.count();
    std::filesystem::remove(video);
}
BENCHMARK(BM_RecordFrame)
    ->ArgNames({"format", "paced"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

} // namespace
