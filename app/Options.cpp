#include "app/Options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

const char* const PROGRAM_USAGE =
    "usage: swimlab [options]\n"
    "  --headless           run with no window and no display\n"
    "  --frames N           close after N turns of the frame loop (0: right after start-up)\n"
    "  --screenshot FILE    at close, write the last presented frame as a PNG\n"
    "  --input FILE         replay user input from a script\n"
    "  --dump-state FILE    when --frames closes the program, write the world's state\n"
    "  --stats FILE.csv     write one CSV row of statistics per ended generation (columns below)\n"
    "  --overlay            show the statistics overlay from the start (F1 toggles it)\n"
    "  --help               show this text\n";

const char* const PROGRAM_FORMATS =
    "\n"
    "Input script, one event per line ('#' starts a comment):\n"
    "  <turn> key <code> down|up     input-API key code (1 Esc, 57 Space, 29 left Ctrl, 201 Page Up, 209 Page Down,\n"
    "                                59 F1, 199 Home)\n"
    "  <turn> button <0-7> down|up   mouse button (0 left, 1 right)\n"
    "  <turn> cursor <x> <y>         cursor position in client pixels\n"
    "  <turn> wheel <units>          wheel turn, 120 = one notch forward\n"
    "  <turn> focus lost|gained      window focus\n"
    "<turn> is the 1-based loop turn before whose input update the event applies; turns never decrease.\n"
    "\n"
    "Keys (besides Esc, Space, Page Up/Down, Ctrl and the mouse): F1 (code 59) shows or hides the\n"
    "statistics overlay; Home (code 199) resets the view to zoom 1 and no pan.\n"
    "\n"
    "Statistics CSV (RFC 4180, CRLF, numbers as %.9g), one row per ended generation:\n"
    "  generation, steps (it ran), end_step (steps since the start), finished, dead (not finished, no energy),\n"
    "  best_time, median_time, worst_time (of the finishers, empty when none), parents (pool size),\n"
    "  mean_fins, mean_size, mean_weight, mean_fin_power, mean_energy, mean_firings_per_step (over the population).\n"
    "\n"
    "State dump ('swimlab-state 1'), one record per line, floats as %.9g:\n"
    "  randomSeed, world (frameCounter generation step playMode paused drawFlag renderFrequency grabbedIndex),\n"
    "  camera (zoom pan), stepClock, goals n + n goal lines (index x y z store),\n"
    "  creatures n + a creature line each (colour size weight energy age position velocity heading turnRate\n"
    "  goalIndex finished held finishTime members m) followed by m member lines (angle power fireCount\n"
    "  activity strongWiggle), then end.\n";

namespace {

bool ParseCount(const char* text, long& out)
{
    if (!text || !*text)
        return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 0)
        return false;
    out = value;
    return true;
}

} // namespace

bool ParseProgramOptions(int argc, const char* const* argv, ProgramOptions& out, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto needValue = [&](const char* what) {
            if (value)
                return true;
            error = option + " needs " + what;
            return false;
        };
        if (option == "--headless") {
            out.shell.headless = true;
        } else if (option == "--overlay") {
            out.overlay = true;
        } else if (option == "--help" || option == "-h") {
            out.help = true;
        } else if (option == "--frames") {
            if (!needValue("a number"))
                return false;
            if (!ParseCount(value, out.shell.frames)) {
                error = std::string("bad value for --frames: ") + value;
                return false;
            }
            ++i;
        } else if (option == "--screenshot" || option == "--input" || option == "--dump-state" ||
                   option == "--stats") {
            if (!needValue("a file name"))
                return false;
            if (!*value) {
                error = option + " needs a file name";
                return false;
            }
            (option == "--screenshot" ? out.shell.screenshot
             : option == "--input"    ? out.inputScript
             : option == "--stats"    ? out.stats
                                      : out.dumpState) = value;
            ++i;
        } else {
            error = "unknown option: " + option;
            return false;
        }
    }
    return true;
}
