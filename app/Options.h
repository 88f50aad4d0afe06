// The program's command-line options.
#pragma once

#include "app/Experiment.h"
#include "platform/AppShell.h"
#include "platform/VideoRecorder.h"
#include "world/World.h"

#include <cstdint>
#include <string>
#include <vector>

struct ProgramOptions {
    ShellOptions shell;
    std::string inputScript; // --input FILE
    std::string dumpState;   // --dump-state FILE
    std::string stats;       // --stats FILE
    bool overlay = false;    // --overlay
    std::string save;        // --save FILE
    std::string load;        // --load FILE
    bool seedGiven = false;  // --seed N
    std::uint32_t seed = 0;
    bool generationsGiven = false; // --generations N
    std::uint32_t generations = 0;
    std::string record;      // --record FILE.mp4 (.webm, .gif, .mkv)
    bool recordFpsGiven = false; // --record-fps N
    int recordFps = DEFAULT_RECORD_FPS;
    std::string experiment; // --experiment FILE.ini
    // --set NAME=VALUE, each checked as it is read, in the order given.
    std::vector<ParameterSetting> settings;
    std::string archive;       // --archive FILE.sqlite
    std::string replay;        // --replay FILE.sqlite
    bool replayGenerationGiven = false; // --generation K
    std::uint32_t replayGeneration = 0;
    std::int32_t follow = -1;     // --follow N; −1 when not given
    std::string exportGenomeId;   // --export-genome ID FILE
    std::string exportGenome;
    std::string plant;            // --plant FILE
    bool events = false;          // --events
    PauseOn pauseOn = PauseOn::NONE; // --pause-on first-finish|best
    unsigned pace = 0; // --pace N; 0 when not given
    bool help = false;
    bool version = false; // --version
};

// Where the formats of --input, --dump-state and the save files are
// described, shown by --help.
extern const char* const PROGRAM_FORMATS;

// Parses argv; on a bad option or value, or an option given twice, returns
// false with a one-line reason.
bool ParseProgramOptions(int argc, const char* const* argv, ProgramOptions& out, std::string& error);
// Refuses an output file that is an input file (--load, --input) or another
// output, as the same file rather than the same spelling; false with a
// one-line reason.
bool CheckOutputFiles(const ProgramOptions& options, std::string& error);
