// Runs a fuzz harness over every file of the folders named on the command
// line (the seed corpus, then the inputs that once failed), without
// libFuzzer: the regular suite replays them in every build. The first folder
// must exist; later ones may not (a harness without findings has none).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    std::set<std::filesystem::path> files; // a stable order
    for (int i = 1; i < argc; ++i) {
        if (!std::filesystem::is_directory(argv[i])) {
            if (i == 1) {
                std::fprintf(stderr, "replay: no folder %s\n", argv[i]);
                return 1;
            }
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
            if (entry.is_regular_file())
                files.insert(entry.path());
    }
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A copy of exactly the input's size, as libFuzzer hands it, so a
        // read past the end is caught by the sanitizer build.
        std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
        std::printf("replay: %s (%zu bytes)\n", path.filename().string().c_str(), input.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
    }
    std::printf("replay: %zu inputs\n", files.size());
    return 0;
}
