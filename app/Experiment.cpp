#include "app/Experiment.h"

#include "engine/services/Printable.h"
#include "engine/services/Version.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr const char* EXPERIMENT_SECTION = "Evolution";
// The section of a statistics' experiment file that holds the genome --plant
// put into the run; --experiment cannot plant, so it refuses the file.
constexpr const char* PLANTED_SECTION = "Planted";
// Far more than every parameter's line with a long comment each; a larger
// file is not an experiment and is not read into memory.
constexpr std::uintmax_t MAX_EXPERIMENT_BYTES = 65536;
// The genome file --plant read is small too; the statistics' experiment
// file quotes it only within this size.
constexpr std::uintmax_t MAX_PLANTED_BYTES = 65536;
constexpr const char* UTF8_BOM = "\xEF\xBB\xBF";
constexpr const char* BLANKS = " \t";

// The reader's names ignore case, as the command line's do.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

bool AddSetting(const std::string& where, const std::string& name, const std::string& value,
                std::vector<ParameterSetting>& settings, std::string& error)
{
    const ParameterInfo* info = FindParameter(name);
    if (!info) {
        const ParameterInfo* nearest = NearestParameter(name);
        error = where + "unknown parameter " + PrintableExcerpt(name) + " (" +
                (nearest ? std::string("did you mean ") + nearest->name + "? " : std::string()) + "swimlab --help lists them)";
        return false;
    }
    if (std::any_of(settings.begin(), settings.end(), [&](const ParameterSetting& s) { return s.info == info; })) {
        error = where + info->name + " is set twice";
        return false;
    }
    EvolutionParameters scratch;
    std::string reason;
    if (!SetParameter(*info, value, scratch, reason)) {
        error = where + info->name + "=" + PrintableExcerpt(value) + ": " + reason;
        return false;
    }
    settings.push_back(ParameterSetting{info, value});
    return true;
}

// The file's lines without their ends: LF, CRLF and a lone CR each end one.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string::npos) {
            lines.push_back(text.substr(begin));
            break;
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// Reads the settings of the file's text into fromFile; false with the line
// and the reason.
bool ParseExperiment(const std::string& where, const std::string& text, std::vector<ParameterSetting>& fromFile,
                     std::string& error)
{
    const std::size_t bom = text.rfind(UTF8_BOM, 0) == 0 ? std::strlen(UTF8_BOM) : 0;
    const std::vector<std::string> lines = SplitLines(text.substr(bom));
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string at = where + "line " + std::to_string(i + 1) + ": ";
        if (lines[i].find('\0') != std::string::npos) {
            error = at + "a NUL byte: not a text file";
            return false;
        }
        // ';' begins a comment, at the start of a line or after its text.
        const std::string line = Trim(lines[i].substr(0, lines[i].find(';')));
        if (line.empty())
            continue;
        if (line[0] == '[') {
            const std::string name = Trim(line.substr(1, line.size() - (line.back() == ']' ? 2 : 1)));
            if (line.back() != ']' || line.find(']') != line.size() - 1) {
                error = at + PrintableExcerpt(line) + " is not a section's [NAME]";
                return false;
            }
            if (Lower(name) == Lower(PLANTED_SECTION)) {
                error = at + "[Planted]: the run planted a genome; --experiment sets parameters only: put the "
                             "section's lines (without '; ') in a file for --plant and remove the section";
                return false;
            }
            if (Lower(name) != Lower(EXPERIMENT_SECTION)) {
                error = at + "[" + PrintableExcerpt(name) + "]: an experiment has one section, [Evolution]";
                return false;
            }
            if (inSection) {
                error = at + "[Evolution] is given twice";
                return false;
            }
            inSection = true;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            error = at + PrintableExcerpt(line) + " is not NAME=VALUE";
            return false;
        }
        if (!inSection) {
            error = at + PrintableExcerpt(line) + " comes before the [Evolution] section";
            return false;
        }
        if (!AddSetting(at, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), fromFile, error))
            return false;
    }
    if (!inSection) {
        error = where + "no [Evolution] section";
        return false;
    }
    return true;
}

} // namespace

bool AddParameterSetting(const std::string& text, std::vector<ParameterSetting>& settings, std::string& error)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        error = "--set wants NAME=VALUE, not " + PrintableExcerpt(text);
        return false;
    }
    return AddSetting("--set: ", text.substr(0, equals), text.substr(equals + 1), settings, error);
}

bool ReadExperimentFile(const std::string& path, std::vector<ParameterSetting>& settings, std::string& error)
{
    const std::string where = "experiment " + path + ": ";
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        error = where + (std::filesystem::exists(path, code) ? "not a file" : "no such file");
        return false;
    }
    if (std::filesystem::file_size(path, code) > MAX_EXPERIMENT_BYTES) {
        error = where + "larger than any experiment (" + std::to_string(MAX_EXPERIMENT_BYTES) + " bytes)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in)
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        error = where + "cannot be read";
        return false;
    }
    // Settings of the command line come first; the file's must not repeat them.
    std::vector<ParameterSetting> fromFile;
    if (!ParseExperiment(where, text, fromFile, error))
        return false;
    for (const ParameterSetting& f : fromFile)
        for (const ParameterSetting& s : settings)
            if (s.info == f.info) {
                error = where + f.info->name + " is set by the file and by --set";
                return false;
            }
    settings.insert(settings.end(), fromFile.begin(), fromFile.end());
    return true;
}

void ApplyParameterSettings(const std::vector<ParameterSetting>& settings, EvolutionParameters& parameters)
{
    std::string unused;
    for (const ParameterSetting& s : settings)
        SetParameter(*s.info, s.value, parameters, unused);
}

std::string ParameterHelp()
{
    const EvolutionParameters defaults;
    std::string help;
    for (const ParameterInfo& info : ParameterTable()) {
        std::string name = std::string("  ") + info.name;
        name.resize(std::max<std::size_t>(name.size() + 1, 21), ' ');
        help += name + info.meaning + " (" + info.unit + ", " + ParameterRangeText(info) + ", default " +
                ParameterText(info, defaults) + ")\n";
    }
    return help;
}

std::string ExperimentFileOf(const std::string& statisticsPath) { return statisticsPath + ".ini"; }

std::string ExperimentText(const EvolutionParameters& parameters)
{
    std::string text = std::string("[") + EXPERIMENT_SECTION + "]\n";
    for (const ParameterInfo& info : ParameterTable())
        text += std::string(info.name) + "=" + ParameterText(info, parameters) + "\n";
    return text;
}

bool WriteExperimentFile(const std::string& path, std::uint32_t seed, const EvolutionParameters& parameters,
                         const RunFork& fork, const std::string& plantFile, std::string& error)
{
    // The genome --plant read and checked, quoted as it was.
    std::string genome;
    if (!plantFile.empty()) {
        std::error_code code;
        std::ifstream in(plantFile, std::ios::binary);
        if (in && std::filesystem::file_size(plantFile, code) <= MAX_PLANTED_BYTES && !code)
            genome.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (genome.empty() || genome.find('\0') != std::string::npos) {
            error = path + ": the planted genome " + plantFile + " cannot be read again";
            return false;
        }
    }
    CAtomicFile file(path);
    if (std::FILE* out = file.Stream()) {
        std::fprintf(out, "; The parameters of the run of seed %u (%s)\n", seed, PROGRAM_VERSION);
        if (fork.forked)
            std::fprintf(out, "; forked from the run of seed %u after generation %u\n", fork.parentSeed,
                         fork.generation);
        if (!genome.empty())
            std::fprintf(out,
                         "; creature 0 of its first population was planted (--plant): [%s] holds the genome;\n"
                         "; to run it again, write that section's lines without '; ' into GENOME, delete the\n"
                         "; section and run swimlab --seed %u --experiment THIS-FILE --plant GENOME\n",
                         PLANTED_SECTION, seed);
        std::fputs(ExperimentText(parameters).c_str(), out);
        if (!genome.empty()) {
            std::fprintf(out, "[%s]\n", PLANTED_SECTION);
            for (const std::string& line : SplitLines(genome))
                std::fprintf(out, "; %s\n", line.c_str());
        }
    }
    if (file.Commit(error))
        return true;
    error = path + ": " + error;
    return false;
}
