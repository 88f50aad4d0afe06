// The program's command-line options.
#pragma once

#include "platform/AppShell.h"

#include <string>

struct ProgramOptions {
    ShellOptions shell;
    std::string inputScript; // --input FILE
    std::string dumpState;   // --dump-state FILE
    std::string stats;       // --stats FILE
    bool overlay = false;    // --overlay
    bool help = false;
};

extern const char* const PROGRAM_USAGE;
// Where the formats of --input and --dump-state are described, shown by --help.
extern const char* const PROGRAM_FORMATS;

// Parses argv; on a bad option or value returns false with a one-line reason.
bool ParseProgramOptions(int argc, const char* const* argv, ProgramOptions& out, std::string& error);
