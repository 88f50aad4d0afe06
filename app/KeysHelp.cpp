#include "app/KeysHelp.h"

#include "platform/ControlKeys.h"

#include <cstdio>

namespace {

constexpr std::size_t LINE_SIZE = 512;

} // namespace

std::string KeysHelp()
{
    std::string text = "\nKeys (an input script names a key by its code or its name without spaces):\n";
    char line[LINE_SIZE];
    std::snprintf(line, sizeof line, "  %-11s %-5s %-9s %s\n", "key", "code", "when", "what it does");
    text += line;
    for (const ControlKey& key : CONTROL_KEYS) {
        std::snprintf(line, sizeof line, "  %-11s %-5u %-9s %s\n", key.name, static_cast<unsigned>(key.code),
                      ControlPhaseName(key.phase), key.help);
        text += line;
    }
    text += "Mouse: the left button drags the view and the wheel zooms it; the right button picks up the\n"
            "creature under the cursor and carries it while held.\n";
    return text;
}
