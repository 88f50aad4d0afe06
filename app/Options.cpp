#include "app/Options.h"

#include "app/Printable.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

const char* const PROGRAM_USAGE =
    "usage: swimlab [options]\n"
    "  --headless           run with no window and no display\n"
    "  --frames N           close after N turns of the frame loop (0: right after start-up)\n"
    "  --screenshot FILE    at close, write the last presented frame as a PNG\n"
    "  --rasterise-all      headless too, rasterise every frame (the picture is the same, only slower)\n"
    "  --input FILE         replay user input from a script\n"
    "  --dump-state FILE    when --frames closes the program, write the world's state\n"
    "  --stats FILE.csv     write one CSV row of statistics per ended generation (columns below)\n"
    "  --overlay            show the statistics overlay from the start (F1 toggles it)\n"
    "  --help               show this text\n";

const char* const PROGRAM_FORMATS =
    "\n"
    "The --input script, the --dump-state file and the --stats file are described in README.md,\n"
    "sections \"Input scripts\", \"State dump\" and \"Statistics file\".\n"
    "\n"
    "Keys besides Esc, Space, Page Up/Down, left Ctrl and the mouse: F1 (input-API code 59) shows or\n"
    "hides the statistics overlay; Home (code 199) resets the view to zoom 1 and no pan.\n";

namespace {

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
        } else if (option == "--rasterise-all") {
            out.shell.rasteriseAll = true;
        } else if (option == "--help" || option == "-h") {
            out.help = true;
        } else if (option == "--frames") {
            if (!needValue("a number"))
                return false;
            if (!ParseCount(value, out.shell.frames)) {
                error = "bad value for --frames: " + PrintableExcerpt(value);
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
            error = "unknown option: " + PrintableExcerpt(option);
            return false;
        }
    }
    return true;
}
