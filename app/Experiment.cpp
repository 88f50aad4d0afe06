#include "app/Experiment.h"

#include "engine/services/Printable.h"
#include "engine/services/Version.h"
#include "platform/AtomicFile.h"
#include "platform/Win32.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace {

constexpr const char* EXPERIMENT_SECTION = "Evolution";
// Room for every name a file may list and for one value; a longer value is
// not a number of any parameter and is refused as cut.
constexpr DWORD PROFILE_LIST_SIZE = 65536;
constexpr DWORD PROFILE_VALUE_SIZE = 256;

bool AddSetting(const std::string& where, const std::string& name, const std::string& value,
                std::vector<ParameterSetting>& settings, std::string& error)
{
    const ParameterInfo* info = FindParameter(name);
    if (!info) {
        error = where + "unknown parameter " + PrintableExcerpt(name) + " (swimlab --help lists them)";
        return false;
    }
    if (std::any_of(settings.begin(), settings.end(), [&](const ParameterSetting& s) { return s.info == info; })) {
        error = where + name + " is set twice";
        return false;
    }
    EvolutionParameters scratch;
    std::string reason;
    if (!SetParameter(*info, value, scratch, reason)) {
        error = where + name + "=" + PrintableExcerpt(value) + ": " + reason;
        return false;
    }
    settings.push_back(ParameterSetting{info, value});
    return true;
}

// The reader's names ignore case.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The NUL-separated names the profile reader lists.
std::vector<std::string> SplitList(const char* list)
{
    std::vector<std::string> names;
    for (const char* name = list; *name; name += std::strlen(name) + 1)
        names.emplace_back(name);
    return names;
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
    std::vector<char> list(PROFILE_LIST_SIZE);
    GetPrivateProfileStringA(nullptr, nullptr, "", list.data(), PROFILE_LIST_SIZE, path.c_str());
    const std::vector<std::string> sections = SplitList(list.data());
    for (const std::string& section : sections)
        if (Lower(section) != Lower(EXPERIMENT_SECTION)) {
            error = where + "[" + PrintableExcerpt(section) + "]: an experiment has one section, [Evolution]";
            return false;
        }
    if (sections.size() != 1) {
        error = where + (sections.empty() ? "no [Evolution] section" : "[Evolution] is given twice");
        return false;
    }
    // Settings of the command line come first; the file's must not repeat them.
    std::vector<ParameterSetting> fromFile;
    GetPrivateProfileStringA(EXPERIMENT_SECTION, nullptr, "", list.data(), PROFILE_LIST_SIZE, path.c_str());
    for (const std::string& name : SplitList(list.data())) {
        char value[PROFILE_VALUE_SIZE];
        GetPrivateProfileStringA(EXPERIMENT_SECTION, name.c_str(), "", value, sizeof value, path.c_str());
        if (!AddSetting(where, Lower(name), value, fromFile, error))
            return false;
        for (const ParameterSetting& s : settings)
            if (s.info == fromFile.back().info) {
                error = where + name + " is set by the file and by --set";
                return false;
            }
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
                         const RunFork& fork, std::string& error)
{
    CAtomicFile file(path);
    if (std::FILE* out = file.Stream()) {
        std::fprintf(out, "; The parameters of the run of seed %u (%s)\n", seed, PROGRAM_VERSION);
        if (fork.forked)
            std::fprintf(out, "; forked from the run of seed %u after generation %u\n", fork.parentSeed,
                         fork.generation);
        std::fputs(ExperimentText(parameters).c_str(), out);
    }
    if (file.Commit(error))
        return true;
    error = path + ": " + error;
    return false;
}
