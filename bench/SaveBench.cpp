// Writing a save of a world in the middle of a generation (temporary file,
// sync, rename) and reading one back (parse and checks), and putting it in
// place of a world's state.
#include "app/SaveFile.h"
#include "platform/InputFeed.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

const std::string SAVE_PATH = (std::filesystem::temp_directory_path() / "swimlab-bench.save").string();

void BM_WriteSave(benchmark::State& state)
{
    CWorld world; // the simulation alone: a save holds no drawing
    for (int i = 0; i < 600; ++i) // goals placed, creatures underway, ripples
        world.StepGeneration();
    for (auto _ : state) {
        std::string error;
        if (!WriteSaveFile(SAVE_PATH.c_str(), world, nullptr, GetInputFeed(), 600, error))
            state.SkipWithError(error.c_str());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(SAVE_PATH));
    std::filesystem::remove(SAVE_PATH);
}
BENCHMARK(BM_WriteSave)->Unit(benchmark::kMillisecond);

void BM_LoadSave(benchmark::State& state)
{
    CWorld world;
    for (int i = 0; i < 600; ++i)
        world.StepGeneration();
    std::string error;
    WriteSaveFile(SAVE_PATH.c_str(), world, nullptr, GetInputFeed(), 600, error);
    for (auto _ : state) {
        SaveState save;
        if (!ReadSaveFile(SAVE_PATH.c_str(), save, error))
            state.SkipWithError(error.c_str());
        RestoreSaveState(save, world, nullptr, nullptr);
    }
    std::filesystem::remove(SAVE_PATH);
}
BENCHMARK(BM_LoadSave)->Unit(benchmark::kMillisecond);

} // namespace
