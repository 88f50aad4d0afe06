#include "app/Options.h"

#include "app/Archive.h"
#include "app/OptionTable.h"
#include "engine/services/Printable.h"
#include "platform/portable/Screenshot.h"

#include <filesystem>
#include <optional>
#include <set>

// Where the file formats' reference comes with the program.
#ifdef _WIN32
#define FORMATS_SHIPPED "docs\\formats.html beside swimlab.exe (installed: in the installation's folder)"
#else
#define FORMATS_SHIPPED "docs/formats.md in the source tree (installed: /usr/share/doc/swimlab/docs/formats.md)"
#endif

const char* const PROGRAM_FORMATS =
    "\n"
    "The --input script, the --dump-state file, the --stats file and the save files are described in\n"
    "docs/formats, sections \"Input scripts\", \"State dump\", \"Statistics file\" and \"Saves\":\n"
    "  " FORMATS_SHIPPED "\n"
    "\n"
    "An installed program started elsewhere writes F5 saves and its log in the user's data folder\n"
    "(docs/running, \"Installing\").\n"
    "Mouse: the left button drags the view, the wheel zooms, the right button carries a creature,\n"
    "Ctrl with a left click sets the goal.\n"
    "\n"
    "Exit status: 0; 1 when an output could not be written; 2 for a bad command line or input file;\n"
    "128 + N when stopped by signal N (130 for Ctrl+C).\n";

bool ParseProgramOptions(int argc, const char* const* argv, ProgramOptions& out, std::string& error)
{
    std::set<std::string> given;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // "--frames=10" gives the value in the same word as "--frames 10" in the next.
        std::optional<std::string> attached;
        if (const std::size_t equals = option.find('='); option.rfind("--", 0) == 0 && equals != std::string::npos) {
            attached = option.substr(equals + 1);
            option.resize(equals);
        }
        const char* value = attached ? attached->c_str() : i + 1 < argc ? argv[i + 1] : nullptr;
        const ProgramOption* row = FindProgramOption(option);
        if (row)
            option = row->name; // a short name counts as its option
        // A second value would silently win over the first, unless the
        // option repeats with a value each.
        if (option.rfind("--", 0) == 0 && !(row && row->repeatable) && !given.insert(option).second) {
            error = option + " is given twice";
            return false;
        }
        if (!row) {
            error = "unknown option: " + PrintableExcerpt(option);
            return false;
        }
        const OptionWords words{option, value, attached.has_value(), i + 2 < argc ? argv[i + 2] : nullptr};
        if (!row->apply(words, out, error))
            return false;
        const int valueWords = ValueWordCount(*row);
        if (valueWords == 0 && attached) {
            error = option + " takes no value";
            return false;
        }
        i += attached ? 0 : valueWords;
    }
    if (!out.record.empty() && !IsVideoFileName(out.record)) {
        error = "--record needs a .mp4, .webm, .gif or .mkv name: " + PrintablePath(out.record);
        return false;
    }
    if (out.recordFpsGiven && out.record.empty()) {
        error = "--record-fps needs --record";
        return false;
    }
    if (!out.load.empty() && (out.seedGiven || out.generationsGiven)) {
        error = std::string(out.seedGiven ? "--seed" : "--generations") +
                " cannot be combined with --load: the save holds the run's own";
        return false;
    }
    // A creature is followed in a replayed generation only.
    if (out.follow >= 0 && (out.replay.empty() || !out.exportGenome.empty())) {
        error = out.replay.empty() ? "--follow needs --replay: it follows a creature of the replayed generation"
                                   : "--follow cannot be combined with --export-genome: nothing runs";
        return false;
    }
    if (!out.exportGenome.empty()) {
        if (out.load.empty() == out.replay.empty()) {
            error = "--export-genome needs one source: --load SAVE or --replay ARCHIVE";
            return false;
        }
        return true;
    }
    if (!out.plant.empty() && (!out.load.empty() || !out.replay.empty())) {
        error = "--plant cannot be combined with --load or --replay: it changes a run's first population";
        return false;
    }
    if (out.replay.empty() != !out.replayGenerationGiven) {
        error = out.replay.empty() ? "--generation needs --replay" : "--replay needs --generation K";
        return false;
    }
    if (!out.replay.empty() && (out.seedGiven || out.generationsGiven || !out.load.empty() || !out.archive.empty() ||
                                !out.settings.empty() || !out.experiment.empty())) {
        error = "--replay cannot be combined with --seed, --generations, --load, --archive, --set or --experiment: "
                "the archive holds the run";
        return false;
    }
    return true;
}

namespace {

// Whether the two names lead to one file: the same file when both exist (a
// link, a hard link or another spelling), else the same path once normalised.
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code code;
    if (std::filesystem::equivalent(a, b, code))
        return true;
    const std::filesystem::path first = std::filesystem::weakly_canonical(a, code);
    if (code)
        return false;
    const std::filesystem::path second = std::filesystem::weakly_canonical(b, code);
    return !code && first == second;
}

} // namespace

bool CheckOutputFiles(const ProgramOptions& options, std::string& error)
{
    const std::string statsExperiment = options.stats.empty() ? "" : ExperimentFileOf(options.stats);
    const std::pair<const char*, const std::string*> files[] = {
        {"--load", &options.load},
        {"--input", &options.inputScript},
        {"--experiment", &options.experiment},
        {"--replay", &options.replay},
        {"--plant", &options.plant},
        {"--screenshot", &options.shell.screenshot},
        {"--dump-state", &options.dumpState},
        {"--stats", &options.stats},
        {"--save", &options.save},
        {"the experiment file of --stats", &statsExperiment},
        {"--archive", &options.archive},
        {"--export-genome", &options.exportGenome},
        {"--record", &options.record}};
    constexpr std::size_t INPUT_COUNT = 5; // the first ones; every later one is an output
    for (std::size_t output = INPUT_COUNT; output < std::size(files); ++output)
        for (std::size_t other = 0; other < output; ++other) {
            const std::string& a = *files[output].second;
            const std::string& b = *files[other].second;
            if (a.empty() || b.empty() || !SameFile(a, b))
                continue;
            error = std::string(files[output].first) + " names the file of " + files[other].first + " (" +
                    PrintablePath(a) + "): " +
                    (other < INPUT_COUNT ? "an output never replaces an input" : "one file holds one output");
            return false;
        }
    // SQLite's log and its index, and the writer's lock, lie beside an archive under its name.
    for (const std::string* archive : {&options.archive, &options.replay})
        for (const char* suffix : ARCHIVE_SIDE_SUFFIXES)
            for (std::size_t output = INPUT_COUNT; output < std::size(files); ++output) {
                const std::string& a = *files[output].second;
                if (archive->empty() || a.empty() || !SameFile(a, *archive + suffix))
                    continue;
                error = std::string(files[output].first) + " names the " + suffix + " file of the archive (" +
                        PrintableExcerpt(a) + "), which SQLite and the archive's writer keep beside it";
                return false;
            }
    return true;
}
