#include "app/Options.h"

#include "app/Archive.h"
#include "app/MainApp.h"
#include "engine/services/Printable.h"
#include "platform/portable/Screenshot.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

const char* const PROGRAM_USAGE =
    "usage: swimlab [options]   (a value follows its option as the next word or after '=': --frames=10)\n"
    "  --headless           run with no window and no display (default: a window)\n"
    "  --frames N           close after N turns of the frame loop, 0: right after start-up (default: a\n"
    "                       window runs until it is closed; a headless run ends when play begins, with\n"
    "                       --input after the script's last turn)\n"
    "  --screenshot FILE    at close, write the last presented frame in the format FILE's name ends in:\n"
    "                       " SCREENSHOT_EXTENSIONS " (default: none)\n"
    "  --rasterise-all      headless too, rasterise every frame (the picture is the same, only slower;\n"
    "                       default: only the frames that can be seen)\n"
    "  --every-frame        rasterise and present every drawn frame (default: one per display refresh)\n"
    "  --input FILE         replay user input from a script (default: none)\n"
    "  --dump-state FILE    when --frames or a headless run's end closes it, write the world's state\n"
    "                       (default: none)\n"
    "  --seed N             the random generator's state before the world is built (0 ... 4294967295,\n"
    "                       default 1)\n"
    "  --generations N      generations bred unattended before play (0 ... 100000, default 20)\n"
    "  --save FILE          when --frames or a headless run's end closes it, write a save to resume\n"
    "                       from (default: none; F5 saves at any turn)\n"
    "  --load FILE          resume the run a save holds; --frames and --input turns count from here\n"
    "                       (default: a new run)\n"
    "  --stats FILE.csv     write one CSV row of statistics per ended generation, columns below\n"
    "                       (default: none)\n"
    "  --record FILE.mp4    write every presented frame as a video: .mp4 H.264, .webm, .gif, .mkv\n"
    "                       lossless (default: none)\n"
    "  --record-fps N       the video's frames per second, 1 ... 1000 (default: 60)\n"
    "  --overlay            show the statistics overlay from the start, after --load too (default:\n"
    "                       hidden; F1 toggles it)\n"
    "  --set NAME=VALUE     set a parameter of the evolution (parameters below); repeatable, each name\n"
    "                       once (default: none, the run's own values)\n"
    "  --experiment FILE    set parameters from an INI file's [Evolution] section, NAME=VALUE lines\n"
    "                       (default: none)\n"
    "  --archive FILE       record every ended generation in an SQLite archive (default: none)\n"
    "  --replay FILE        with --generation K: replay generation K of an archive as it ran (default:\n"
    "                       none, a run of its own)\n"
    "  --follow N           with --replay: keep the view on creature N (its index, 0 ... population - 1),\n"
    "                       closer (default: the view is the user's)\n"
    "  --export-genome ID FILE  write the genome of creature ID (G.I) of --load SAVE or --replay ARCHIVE\n"
    "                       and end (default: none)\n"
    "  --plant FILE         put a genome in place of creature 0 of the first population (default: none)\n"
    "  --events             show the run's events (first finishers, best times) under the overlay\n"
    "                       (default: not shown)\n"
    "  --pause-on WHAT      first-finish or best: pause at that event, headless: end the run there\n"
    "                       (default: no pause)\n"
    "  --pace N             play at N steps a second (1 ... 10000; default: off; P toggles it, at\n"
    "                       60 unless given)\n"
    "  --version            print the program's version\n"
    "  --help               show this text\n";

// Where the README comes with the program.
#ifdef _WIN32
#define README_SHIPPED "README.html beside swimlab.exe (installed: in the installation's folder)"
#else
#define README_SHIPPED "README.md in the source tree (installed: /usr/share/doc/swimlab/README.md)"
#endif

const char* const PROGRAM_FORMATS =
    "\n"
    "The --input script, the --dump-state file, the --stats file and the save files are described in\n"
    "the README, sections \"Input scripts\", \"State dump\", \"Statistics file\" and \"Saves\":\n"
    "  " README_SHIPPED "\n"
    "\n"
    "An installed program started elsewhere writes F5 saves and its log in the user's data folder\n"
    "(README, \"Installing\").\n"
    "Mouse: the left button drags the view, the wheel zooms, the right button carries a creature,\n"
    "Ctrl with a left click sets the goal.\n"
    "\n"
    "Exit status: 0; 1 when an output could not be written; 2 for a bad command line or input file;\n"
    "128 + N when stopped by signal N (130 for Ctrl+C).\n";

namespace {

// Digits only, at most max.
bool ParseUnsigned(const char* text, std::uint64_t max, std::uint64_t& out)
{
    if (!text || !*text)
        return false;
    std::uint64_t value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(*c - '0');
        if (value > max)
            return false;
    }
    out = value;
    return true;
}

bool ParseCount(const char* text, long long& out)
{
    if (!text || !*text)
        return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 0)
        return false;
    out = value;
    return true;
}

} // namespace

bool ParseProgramOptions(int argc, const char* const* argv, ProgramOptions& out, std::string& error)
{
    std::set<std::string> given;
    for (int i = 1; i < argc; ++i) {
        std::string option = std::string(argv[i]) == "-h" ? "--help" : argv[i];
        // "--frames=10" gives the value in the same word as "--frames 10" in the next.
        std::optional<std::string> attached;
        if (const std::size_t equals = option.find('='); option.rfind("--", 0) == 0 && equals != std::string::npos) {
            attached = option.substr(equals + 1);
            option.resize(equals);
        }
        const char* value = attached ? attached->c_str() : i + 1 < argc ? argv[i + 1] : nullptr;
        bool valueTaken = false;
        auto takeValue = [&] {
            valueTaken = true;
            if (!attached)
                ++i;
        };
        // A second value would silently win over the first.
        // --set repeats, with a parameter each.
        if (option.rfind("--", 0) == 0 && option != "--set" && !given.insert(option).second) {
            error = option + " is given twice";
            return false;
        }
        auto needValue = [&](const char* what) {
            if (!value) {
                error = option + " needs " + what;
                return false;
            }
            // "--screenshot --headless" has left out the file name.
            if (std::strncmp(value, "--", 2) == 0) {
                error = option + " needs " + what + ", not the option " + PrintableExcerpt(value);
                return false;
            }
            return true;
        };
        if (option == "--headless") {
            out.shell.headless = true;
        } else if (option == "--overlay") {
            out.overlay = true;
        } else if (option == "--rasterise-all") {
            out.shell.rasteriseAll = true;
        } else if (option == "--every-frame") {
            out.shell.everyFrame = true;
        } else if (option == "--help") {
            out.help = true;
        } else if (option == "--version") {
            out.version = true;
        } else if (option == "--frames") {
            if (!needValue("a number"))
                return false;
            if (!ParseCount(value, out.shell.frames)) {
                error = "bad value for --frames: " + PrintableExcerpt(value);
                return false;
            }
            takeValue();
        } else if (option == "--seed" || option == "--generations") {
            if (!needValue("a number"))
                return false;
            const bool seed = option == "--seed";
            std::uint64_t number = 0;
            if (!ParseUnsigned(value, seed ? UINT32_MAX : MAX_UNATTENDED_GENERATIONS, number)) {
                error = "bad value for " + option + ": " + PrintableExcerpt(value) +
                        (seed ? " (0 ... 4294967295)" : " (0 ... 100000)");
                return false;
            }
            (seed ? out.seedGiven : out.generationsGiven) = true;
            (seed ? out.seed : out.generations) = static_cast<std::uint32_t>(number);
            takeValue();
        } else if (option == "--record-fps") {
            if (!needValue("a number"))
                return false;
            std::uint64_t fps = 0;
            if (!ParseUnsigned(value, MAX_RECORD_FPS, fps) || fps == 0) {
                error = "bad value for --record-fps: " + PrintableExcerpt(value) + " (1 ... " + std::to_string(MAX_RECORD_FPS) + ")";
                return false;
            }
            out.recordFpsGiven = true;
            out.recordFps = static_cast<int>(fps);
            takeValue();
        } else if (option == "--set") {
            if (!needValue("NAME=VALUE") || !AddParameterSetting(value, out.settings, error))
                return false;
            takeValue();
        } else if (option == "--generation") {
            std::uint64_t number = 0;
            if (!needValue("a number"))
                return false;
            if (!ParseUnsigned(value, MAX_UNATTENDED_GENERATIONS, number) || number == 0) {
                error = "bad value for --generation: " + PrintableExcerpt(value) + " (1 ... 100000)";
                return false;
            }
            out.replayGenerationGiven = true;
            out.replayGeneration = static_cast<std::uint32_t>(number);
            takeValue();
        } else if (option == "--follow") {
            std::uint64_t number = 0;
            if (!needValue("a creature's index"))
                return false;
            if (!ParseUnsigned(value, MAX_POPULATION - 1, number)) {
                error = "bad value for --follow: " + PrintableExcerpt(value) + " (a creature's index, 0 ... " +
                        std::to_string(MAX_POPULATION - 1) + ")";
                return false;
            }
            out.follow = static_cast<std::int32_t>(number);
            takeValue();
        } else if (option == "--events") {
            out.events = true;
        } else if (option == "--pause-on") {
            if (!needValue("first-finish or best"))
                return false;
            if (std::string(value) != "first-finish" && std::string(value) != "best") {
                error = "bad value for --pause-on: " + PrintableExcerpt(value) + " (first-finish or best)";
                return false;
            }
            out.pauseOn = std::string(value) == "best" ? PauseOn::BEST : PauseOn::FIRST_FINISH;
            takeValue();
        } else if (option == "--export-genome") {
            // Its two values are the next two words; one attached value would leave the other's word unclear.
            if (attached) {
                error = "--export-genome takes two values, as the next two words: --export-genome ID FILE";
                return false;
            }
            if (!needValue("an id (G.I) and a file name"))
                return false;
            if (i + 2 >= argc || !*argv[i + 2] || std::strncmp(argv[i + 2], "--", 2) == 0) {
                error = "--export-genome needs an id (G.I) and a file name";
                return false;
            }
            out.exportGenomeId = value;
            out.exportGenome = argv[i + 2];
            i += 2;
        } else if (option == "--archive" || option == "--replay" || option == "--plant") {
            if (!needValue("a file name") || !*value) {
                error = option + " needs a file name";
                return false;
            }
            (option == "--archive" ? out.archive : option == "--replay" ? out.replay : out.plant) = value;
            takeValue();
        } else if (option == "--pace") {
            if (!needValue("a number"))
                return false;
            std::uint64_t number = 0;
            if (!ParseUnsigned(value, MAX_PACE, number) || number == 0) {
                error = "bad value for --pace: " + PrintableExcerpt(value) + " (1 ... 10000 steps a second)";
                return false;
            }
            out.pace = static_cast<unsigned>(number);
            takeValue();
        } else if (option == "--screenshot" || option == "--input" || option == "--dump-state" ||
                   option == "--stats" || option == "--save" || option == "--load" || option == "--experiment" ||
                   option == "--record") {
            if (!needValue("a file name"))
                return false;
            if (!*value) {
                error = option + " needs a file name";
                return false;
            }
            std::string& file = option == "--screenshot" ? out.shell.screenshot
                                : option == "--input"    ? out.inputScript
                                : option == "--stats"    ? out.stats
                                : option == "--save"     ? out.save
                                : option == "--load"     ? out.load
                                : option == "--record"   ? out.record
                                : option == "--experiment" ? out.experiment
                                                         : out.dumpState;
            if (&file == &out.shell.screenshot && !IsScreenshotName(value)) {
                error = "--screenshot " + PrintablePath(value) + ": the name must end in " SCREENSHOT_EXTENSIONS
                        ", the format written";
                return false;
            }
            file = value;
            takeValue();
        } else {
            error = "unknown option: " + PrintableExcerpt(option);
            return false;
        }
        if (attached && !valueTaken) {
            error = option + " takes no value";
            return false;
        }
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
