// The experiment file's reader on files written as people and other programs
// write them: any parameters in their ranges, each line ended by LF, CRLF or
// CR, names in any case, blanks, comments after values and between lines, a
// byte order mark; every one reads back to the parameters written.
#include "app/Experiment.h"
#include "tests/support/TempFolder.h"
#include "world/Parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int FILES = 300;
constexpr unsigned GENERATOR_SEED = 31;

// A value of the parameter's range: either end now and then, else anywhere.
void SetRandomValue(const ParameterInfo& info, std::mt19937& random, EvolutionParameters& parameters)
{
    const int pick = std::uniform_int_distribution<int>(0, 3)(random);
    const double value = pick == 0   ? info.min
                         : pick == 1 ? info.max
                                     : std::uniform_real_distribution<double>(info.min, info.max)(random);
    if (info.whole)
        parameters.*info.whole = static_cast<std::uint32_t>(value);
    else
        parameters.*info.real = std::min(static_cast<float>(value), static_cast<float>(info.max));
}

std::string RandomCase(std::string text, std::mt19937& random)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z' && random() % 3 == 0)
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string Rewritten(const std::string& text, std::mt19937& random)
{
    const char* ends[] = {"\n", "\r\n", "\r"};
    const char* blanks[] = {"", " ", "\t", "  \t "};
    auto blank = [&] { return std::string(blanks[random() % 4]); };
    std::string out = random() % 2 ? "\xEF\xBB\xBF" : "";
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (random() % 4 == 0)
            out += blank() + "; a note [Screen] x=1" + ends[random() % 3];
        if (random() % 5 == 0)
            out += blank() + ends[random() % 3];
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            out += blank() + RandomCase(line, random) + blank();
        else
            out += blank() + RandomCase(line.substr(0, equals), random) + blank() + "=" + blank() +
                   line.substr(equals + 1) + blank();
        if (random() % 3 == 0)
            out += ";" + blank() + "why";
        out += ends[random() % 3];
    }
    return out;
}

TEST(Experiment, EveryWayOfWritingAFileReadsBackToItsParameters)
{
    std::mt19937 random(GENERATOR_SEED);
    TempFolder dir;
    const std::string path = (dir / "e.ini").string();
    for (int file = 0; file < FILES; ++file) {
        EvolutionParameters written;
        for (const ParameterInfo& info : ParameterTable())
            SetRandomValue(info, random, written);
        const std::string text = Rewritten(ExperimentText(written), random);
        dir.Write("e.ini", text);
        std::vector<ParameterSetting> settings;
        std::string error;
        ASSERT_TRUE(ReadExperimentFile(path, settings, error)) << error << "\n" << text;
        EXPECT_EQ(settings.size(), ParameterTable().size());
        EvolutionParameters read;
        ApplyParameterSettings(settings, read);
        ASSERT_TRUE(read == written) << text;
    }
}

} // namespace
