// The command-line options, one row each: the parser reads its words through
// the rows, --help prints their usage, and the README's options table and the
// manual page's OPTIONS section are made from them (scripts/update-docs.sh).
// The exit statuses the program ends with sit here too, for the same pages.
#pragma once

#include "app/Options.h"

#include <span>
#include <string>

// The words of one option on the command line.
struct OptionWords {
    const std::string& option; // its name, with any "=value" cut off
    const char* value;         // the attached value or the next word; null after the last
    bool attached;             // the value came after '='
    const char* second;        // the word after the next; null after the last
};

// Which builds of the program have an option.
enum class OptionBuilds : unsigned char {
    EVERY,
    ARCHIVE, // those with SQLite and zlib; the others refuse it (the Linux ones have it)
};

struct ProgramOption {
    const char* name;      // "--frames"
    const char* shortName; // "-h", or null
    const char* value;     // the value's words as the usage shows them ("N", "ID FILE"); null: takes none
    bool repeatable;       // may be given more than once, each time with its own value
    const char* defaultText; // what holds without it
    // Options it cannot be combined with, space-separated, each pair named on
    // one of its two rows only; "" for none.
    const char* conflicts;
    // --help's text: its lines as wrapped beside the option; null when another
    // option's text names it.
    const char* usage;
    const char* reference; // the README's and the manual page's text, Markdown with `code`
    OptionBuilds builds;
    // Checks the value and stores it; false with a one-line reason.
    bool (*apply)(const OptionWords& words, ProgramOptions& out, std::string& error);
};

// In the order --help lists them.
extern const std::span<const ProgramOption> PROGRAM_OPTIONS;

// The row of a name or short name; null when none has it.
const ProgramOption* FindProgramOption(const std::string& name);
// How many words follow the option: those of its value.
int ValueWordCount(const ProgramOption& option);
// The usage --help and a refused command line print.
std::string ProgramUsage();

struct ExitStatus {
    const char* status; // "0", "128 + N"
    const char* meaning;
};

extern const std::span<const ExitStatus> EXIT_STATUSES;
