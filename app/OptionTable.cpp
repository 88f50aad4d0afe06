#include "app/OptionTable.h"

#include "app/MainApp.h"
#include "engine/services/Printable.h"
#include "platform/portable/Screenshot.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

bool NeedValue(const OptionWords& w, const char* what, std::string& error)
{
    if (!w.value) {
        error = w.option + " needs " + what;
        return false;
    }
    // "--screenshot --headless" has left out the file name.
    if (std::strncmp(w.value, "--", 2) == 0) {
        error = w.option + " needs " + what + ", not the option " + PrintableExcerpt(w.value);
        return false;
    }
    return true;
}

bool SetFile(const OptionWords& w, std::string& file, std::string& error)
{
    if (!NeedValue(w, "a file name", error))
        return false;
    if (!*w.value) {
        error = w.option + " needs a file name";
        return false;
    }
    file = w.value;
    return true;
}

// As SetFile, but a value that is missing or an option is told only as a missing name.
bool SetFileBriefly(const OptionWords& w, std::string& file, std::string& error)
{
    if (!NeedValue(w, "a file name", error) || !*w.value) {
        error = w.option + " needs a file name";
        return false;
    }
    file = w.value;
    return true;
}

bool On(bool& flag)
{
    flag = true;
    return true;
}

bool SetSeedOrGenerations(const OptionWords& w, bool seed, ProgramOptions& out, std::string& error)
{
    if (!NeedValue(w, "a number", error))
        return false;
    std::uint64_t number = 0;
    if (!ParseUnsigned(w.value, seed ? UINT32_MAX : MAX_UNATTENDED_GENERATIONS, number)) {
        error = "bad value for " + w.option + ": " + PrintableExcerpt(w.value) +
                (seed ? " (0 ... 4294967295)" : " (0 ... 100000)");
        return false;
    }
    (seed ? out.seedGiven : out.generationsGiven) = true;
    (seed ? out.seed : out.generations) = static_cast<std::uint32_t>(number);
    return true;
}

bool SetFrames(const OptionWords& w, ProgramOptions& out, std::string& error)
{
    if (!NeedValue(w, "a number", error))
        return false;
    if (!ParseCount(w.value, out.shell.frames)) {
        error = "bad value for --frames: " + PrintableExcerpt(w.value);
        return false;
    }
    return true;
}

bool SetScreenshot(const OptionWords& w, ProgramOptions& out, std::string& error)
{
    std::string file;
    if (!SetFile(w, file, error))
        return false;
    if (!IsScreenshotName(file)) {
        error = "--screenshot " + PrintablePath(file) + ": the name must end in " SCREENSHOT_EXTENSIONS
                ", the format written";
        return false;
    }
    out.shell.screenshot = file;
    return true;
}

bool SetRecordFps(const OptionWords& w, ProgramOptions& out, std::string& error)
{
    if (!NeedValue(w, "a number", error))
        return false;
    std::uint64_t fps = 0;
    if (!ParseUnsigned(w.value, MAX_RECORD_FPS, fps) || fps == 0) {
        error = "bad value for --record-fps: " + PrintableExcerpt(w.value) + " (1 ... " +
                std::to_string(MAX_RECORD_FPS) + ")";
        return false;
    }
    out.recordFpsGiven = true;
    out.recordFps = static_cast<int>(fps);
    return true;
}

bool SetGeneration(const OptionWords& w, ProgramOptions& out, std::string& error)
{
    if (!NeedValue(w, "a number", error))
        return false;
    std::uint64_t number = 0;
    if (!ParseUnsigned(w.value, MAX_UNATTENDED_GENERATIONS, number) || number == 0) {
        error = "bad value for --generation: " + PrintableExcerpt(w.value) + " (1 ... 100000)";
        return false;
    }
    out.replayGenerationGiven = true;
    out.replayGeneration = static_cast<std::uint32_t>(number);
    return true;
}

bool SetFollow(const OptionWords& w, ProgramOptions& out, std::string& error)
{
    std::uint64_t number = 0;
    if (!NeedValue(w, "a creature's index", error))
        return false;
    if (!ParseUnsigned(w.value, MAX_POPULATION - 1, number)) {
        error = "bad value for --follow: " + PrintableExcerpt(w.value) + " (a creature's index, 0 ... " +
                std::to_string(MAX_POPULATION - 1) + ")";
        return false;
    }
    out.follow = static_cast<std::int32_t>(number);
    return true;
}

bool SetPauseOn(const OptionWords& w, ProgramOptions& out, std::string& error)
{
    if (!NeedValue(w, "first-finish or best", error))
        return false;
    if (std::string(w.value) != "first-finish" && std::string(w.value) != "best") {
        error = "bad value for --pause-on: " + PrintableExcerpt(w.value) + " (first-finish or best)";
        return false;
    }
    out.pauseOn = std::string(w.value) == "best" ? PauseOn::BEST : PauseOn::FIRST_FINISH;
    return true;
}

bool SetPace(const OptionWords& w, ProgramOptions& out, std::string& error)
{
    if (!NeedValue(w, "a number", error))
        return false;
    std::uint64_t number = 0;
    if (!ParseUnsigned(w.value, MAX_PACE, number) || number == 0) {
        error = "bad value for --pace: " + PrintableExcerpt(w.value) + " (1 ... 10000 steps a second)";
        return false;
    }
    out.pace = static_cast<unsigned>(number);
    return true;
}

bool SetExportGenome(const OptionWords& w, ProgramOptions& out, std::string& error)
{
    // Its two values are the next two words; one attached value would leave the other's word unclear.
    if (w.attached) {
        error = "--export-genome takes two values, as the next two words: --export-genome ID FILE";
        return false;
    }
    if (!NeedValue(w, "an id (G.I) and a file name", error))
        return false;
    if (!w.second || !*w.second || std::strncmp(w.second, "--", 2) == 0) {
        error = "--export-genome needs an id (G.I) and a file name";
        return false;
    }
    out.exportGenomeId = w.value;
    out.exportGenome = w.second;
    return true;
}

// The parameters of the rows' apply functions, short so that a row reads as one line.
using W = const OptionWords&;
using O = ProgramOptions&;
using E = std::string&;

const ProgramOption OPTION_ROWS[] = {
    {"--headless", nullptr, nullptr, false, "a window", "",
     "run with no window and no display (default: a window)",
     "no window and no display needed; everything else runs as in a window", OptionBuilds::EVERY,
     [](W, O o, E) { return On(o.shell.headless); }},
    {"--frames", nullptr, "N", false, "none", "",
     "close after N turns of the frame loop, 0: right after start-up (default: a\n"
     "window runs until it is closed; a headless run ends when play begins, with\n"
     "--input after the script's last turn)",
     "close after the N-th turn of the frame loop; `--frames 0` closes right after start-up. Without it a window "
     "runs until it is closed and a headless run ends by itself: when play begins, or with `--input` after the "
     "script's last turn",
     OptionBuilds::EVERY, SetFrames},
    {"--screenshot", nullptr, "FILE", false, "none", "",
     "at close, write the last presented frame in the format FILE's name ends in:\n" SCREENSHOT_EXTENSIONS
     " (default: none)",
     "at close, write the last presented frame in the format the name ends in: `.png`, `.bmp` or `.tga` (any "
     "case; PNG, 24-bit BMP, run-length Targa); another name is refused",
     OptionBuilds::EVERY, SetScreenshot},
    {"--rasterise-all", nullptr, nullptr, false, "only the frames that can be seen", "",
     "headless too, rasterise every frame (the picture is the same, only slower;\n"
     "default: only the frames that can be seen)",
     "headless too, rasterise every frame (same picture, only slower)", OptionBuilds::EVERY,
     [](W, O o, E) { return On(o.shell.rasteriseAll); }},
    {"--every-frame", nullptr, nullptr, false, "one frame per display refresh", "",
     "rasterise and present every drawn frame (default: one per display refresh)",
     "rasterise and present every drawn frame instead of one per display refresh (the page still shows one per "
     "display frame; headless, as `--rasterise-all`)",
     OptionBuilds::EVERY, [](W, O o, E) { return On(o.shell.everyFrame); }},
    {"--input", nullptr, "FILE", false, "none", "", "replay user input from a script (default: none)",
     "replay user input from a script (see \"Input scripts\")", OptionBuilds::EVERY,
     [](W w, O o, E e) { return SetFile(w, o.inputScript, e); }},
    {"--dump-state", nullptr, "FILE", false, "none", "",
     "when --frames or a headless run's end closes it, write the world's state\n"
     "(default: none)",
     "when `--frames` or a headless run's own end closes the program, write the world's state as text (see "
     "\"State dump\")",
     OptionBuilds::EVERY, [](W w, O o, E e) { return SetFile(w, o.dumpState, e); }},
    {"--seed", nullptr, "N", false, "1", "--load",
     "the random generator's state before the world is built (0 ... 4294967295,\n"
     "default 1)",
     "the random generator's state before the world is built, 0 … 4294967295: another seed breeds another "
     "population",
     OptionBuilds::EVERY, [](W w, O o, E e) { return SetSeedOrGenerations(w, true, o, e); }},
    {"--generations", nullptr, "N", false, "20", "--load",
     "generations bred unattended before play (0 ... 100000, default 20)",
     "generations bred unattended before play, 0 … 100000; 0 starts play on the first turn with the random "
     "population",
     OptionBuilds::EVERY, [](W w, O o, E e) { return SetSeedOrGenerations(w, false, o, e); }},
    {"--save", nullptr, "FILE", false, "none (F5 saves at any turn)", "",
     "when --frames or a headless run's end closes it, write a save to resume\n"
     "from (default: none; F5 saves at any turn)",
     "when `--frames` or a headless run's own end closes the program, write a save (see \"Saves\")",
     OptionBuilds::EVERY, [](W w, O o, E e) { return SetFile(w, o.save, e); }},
    {"--load", nullptr, "FILE", false, "a new run", "--plant",
     "resume the run a save holds; --frames and --input turns count from here\n"
     "(default: a new run)",
     "resume the run a save holds (see \"Saves\"); `--frames` and `--input` turns count from there",
     OptionBuilds::EVERY, [](W w, O o, E e) { return SetFile(w, o.load, e); }},
    {"--stats", nullptr, "FILE.csv", false, "none", "",
     "write one CSV row of statistics per ended generation, columns below\n"
     "(default: none)",
     "write the statistics of every ended generation as CSV, one row each (see \"Statistics file\")",
     OptionBuilds::EVERY, [](W w, O o, E e) { return SetFile(w, o.stats, e); }},
    {"--record", nullptr, "FILE.mp4", false, "none", "",
     "write every presented frame as a video: .mp4 H.264, .webm, .gif, .mkv\n"
     "lossless (default: none)",
     "write every presented frame as a video through FFmpeg: `.mp4` H.264, `.webm`, `.gif`, `.mkv` lossless (see "
     "\"Recording\")",
     OptionBuilds::EVERY, [](W w, O o, E e) { return SetFile(w, o.record, e); }},
    {"--record-fps", nullptr, "N", false, "60", "", "the video's frames per second, 1 ... 1000 (default: 60)",
     "with `--record`: the recording's frames per second, 1 … 1000", OptionBuilds::EVERY, SetRecordFps},
    {"--overlay", nullptr, nullptr, false, "hidden (F1 toggles it)", "",
     "show the statistics overlay from the start, after --load too (default:\n"
     "hidden; F1 toggles it)",
     "show the statistics overlay from the start (F1 toggles it), after `--load` too, whatever the save holds",
     OptionBuilds::EVERY, [](W, O o, E) { return On(o.overlay); }},
    {"--set", nullptr, "NAME=VALUE", true, "none: the run's own values", "",
     "set a parameter of the evolution (parameters below); repeatable, each name\n"
     "once (default: none, the run's own values)",
     "set a parameter of the evolution (see \"Experiments\"); repeatable, each name once", OptionBuilds::EVERY,
     [](W w, O o, E e) { return NeedValue(w, "NAME=VALUE", e) && AddParameterSetting(w.value, o.settings, e); }},
    {"--experiment", nullptr, "FILE", false, "none", "",
     "set parameters from an INI file's [Evolution] section, NAME=VALUE lines\n"
     "(default: none)",
     "set parameters from an experiment file's `[Evolution]` section, `NAME=VALUE` lines (see \"Experiments\")",
     OptionBuilds::EVERY, [](W w, O o, E e) { return SetFile(w, o.experiment, e); }},
    {"--archive", nullptr, "FILE", false, "none", "",
     "record every ended generation in an SQLite archive (default: none)",
     "record every ended generation in an SQLite archive (see \"Archive\"); with `--load`, the archive the run "
     "wrote goes on",
     OptionBuilds::ARCHIVE, [](W w, O o, E e) { return SetFileBriefly(w, o.archive, e); }},
    {"--replay", nullptr, "FILE", false, "none: a run of its own",
     "--seed --generations --load --archive --set --experiment --plant",
     "with --generation K: replay generation K of an archive as it ran (default:\n"
     "none, a run of its own)",
     "with `--generation K`: replay generation K of an archive as it ran (see \"Archive\"); headless without "
     "`--frames`, the run ends once the generation has ended",
     OptionBuilds::ARCHIVE, [](W w, O o, E e) { return SetFileBriefly(w, o.replay, e); }},
    {"--generation", nullptr, "K", false, "none (needed by --replay)", "",
     nullptr, // in --replay's usage
     "with `--replay`, which needs it: the generation replayed, 1 … 100000", OptionBuilds::ARCHIVE,
     SetGeneration},
    {"--follow", nullptr, "N", false, "the view is the user's", "--export-genome",
     "with --replay: keep the view on creature N (its index, 0 ... population - 1),\n"
     "closer (default: the view is the user's)",
     "with `--replay`: keep the view on creature N of the replayed generation (its index, the `I` of its id "
     "`G.I`), closer (zoom 3), from the first turn on; Home ends it (see \"Archive\")",
     OptionBuilds::ARCHIVE, SetFollow},
    {"--export-genome", nullptr, "ID FILE", false, "none", "",
     "write the genome of creature ID (G.I) of --load SAVE or --replay ARCHIVE\n"
     "and end (default: none)",
     "write the genome of creature `ID` (`G.I`, as the archive names it) of `--load SAVE` or `--replay ARCHIVE` "
     "as a genome file (see \"Genome files\") and exit; nothing runs",
     OptionBuilds::EVERY, SetExportGenome},
    {"--plant", nullptr, "FILE", false, "none", "",
     "put a genome in place of creature 0 of the first population (default: none)",
     "put the genome of a genome file in place of creature 0 of the first population (its colour, size and "
     "fins; it lies where creature 0 lay; see \"Genome files\")",
     OptionBuilds::EVERY, [](W w, O o, E e) { return SetFileBriefly(w, o.plant, e); }},
    {"--events", nullptr, nullptr, false, "not shown", "",
     "show the run's events (first finishers, best times) under the overlay\n"
     "(default: not shown)",
     "show the run's events under the statistics overlay as they happen: a generation's first finisher "
     "(\"generation 12: first finisher at step 3 115\") and, when its time is the run's best so far, \", new "
     "best time 3 115\"; the latest three, newest first",
     OptionBuilds::EVERY, [](W, O o, E) { return On(o.events); }},
    {"--pause-on", nullptr, "WHAT", false, "no pause", "",
     "first-finish or best: pause at that event, headless: end the run there\n"
     "(default: no pause)",
     "`first-finish` or `best`: pause at a generation's first finisher, or only at one with a new best time "
     "(and show the events); headless, the pause ends the run as `--frames` does, with the screenshot, "
     "`--dump-state` and `--save` written",
     OptionBuilds::EVERY, SetPauseOn},
    {"--pace", nullptr, "N", false, "off (P toggles it, at 60 unless given)", "",
     "play at N steps a second (1 ... 10000; default: off; P toggles it, at\n"
     "60 unless given)",
     "play at N steps a second in real time, 1 … 10000 (P toggles it; see \"Controls\")", OptionBuilds::EVERY,
     SetPace},
    {"--version", nullptr, nullptr, false, "", "", "print the program's version",
     "print the version and the licence and end (see \"Installing\")", OptionBuilds::EVERY,
     [](W, O o, E) { return On(o.version); }},
    {"--help", "-h", nullptr, false, "", "", "show this text",
     "print the version, the usage, the keys, the statistics columns and the parameters, and end",
     OptionBuilds::EVERY, [](W, O o, E) { return On(o.help); }},
};

} // namespace

const std::span<const ProgramOption> PROGRAM_OPTIONS = OPTION_ROWS;

const ProgramOption* FindProgramOption(const std::string& name)
{
    for (const ProgramOption& option : PROGRAM_OPTIONS)
        if (name == option.name || (option.shortName && name == option.shortName))
            return &option;
    return nullptr;
}

int ValueWordCount(const ProgramOption& option)
{
    if (!option.value)
        return 0;
    int words = 1;
    for (const char* c = option.value; *c; ++c)
        words += *c == ' ';
    return words;
}

namespace {

constexpr int USAGE_NAME_WIDTH = 19; // characters of an option and its value before its text
constexpr std::size_t LINE_SIZE = 512;

} // namespace

std::string ProgramUsage()
{
    std::string text =
        "usage: swimlab [options]   (a value follows its option as the next word or after '=': --frames=10)\n";
    char line[LINE_SIZE];
    for (const ProgramOption& option : PROGRAM_OPTIONS) {
        if (!option.usage)
            continue;
        const std::string label = std::string(option.name) + (option.value ? std::string(" ") + option.value : "");
        std::snprintf(line, sizeof line, "  %-*s  ", USAGE_NAME_WIDTH, label.c_str());
        text += line;
        for (const char* c = option.usage; *c; ++c) {
            text += *c;
            if (*c == '\n')
                text.append(USAGE_NAME_WIDTH + 4, ' ');
        }
        text += '\n';
    }
    return text;
}

namespace {

const ExitStatus EXIT_STATUS_ROWS[] = {
    {"0", "the run closed normally and every output was written"},
    {"1", "the run closed, but an output (screenshot, state dump, save, F5 save, a statistics row) could not be "
          "written, or its window lost its display; or the start failed (no window, no memory for the back buffer)"},
    {"2", "a bad command line or input file (options, `--input`, `--load`), before anything started"},
    {"128 + N", "the run was stopped by signal N: 130 for SIGINT (Ctrl+C), 143 for SIGTERM, 129 for SIGHUP (also "
                "when an output failed as well)"},
};

} // namespace

const std::span<const ExitStatus> EXIT_STATUSES = EXIT_STATUS_ROWS;
