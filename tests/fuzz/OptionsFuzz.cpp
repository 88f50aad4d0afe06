// The command-line parser: the input is the argument list, arguments
// separated by zero bytes.
#include "app/Options.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> words(1, "swimlab");
    words.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    }
    std::vector<const char*> argv;
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    ProgramOptions options;
    std::string error;
    const bool ok = ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    // A refusal always says why, in one line.
    if (!ok && (error.empty() || error.find('\n') != std::string::npos))
        __builtin_trap();
    return 0;
}
