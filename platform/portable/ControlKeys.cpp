#include "platform/ControlKeys.h"

#include <cctype>

namespace {

// Letters compared in one case, spaces skipped.
bool SameScriptName(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    for (;; ++i, ++j) {
        while (i < a.size() && a[i] == ' ')
            ++i;
        while (j < b.size() && b[j] == ' ')
            ++j;
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[j])))
            return false;
    }
}

} // namespace

const ControlKey* FindControlKey(std::string_view scriptName)
{
    if (scriptName.empty())
        return nullptr;
    for (const ControlKey& key : CONTROL_KEYS)
        if (SameScriptName(key.name, scriptName))
            return &key;
    return nullptr;
}

std::string ControlKeyScriptName(const ControlKey& key)
{
    std::string name;
    bool wordStart = true;
    for (const char* c = key.name; *c; ++c) {
        if (*c != ' ')
            name += static_cast<char>(wordStart ? std::toupper(static_cast<unsigned char>(*c)) : *c);
        wordStart = *c == ' ';
    }
    return name;
}

const char* ControlPhaseName(ControlPhase phase)
{
    switch (phase) {
    case ControlPhase::BREEDING: return "breeding";
    case ControlPhase::PLAY: return "play";
    case ControlPhase::ALWAYS: break;
    }
    return "always";
}

std::string ControlHintLine(bool playMode)
{
    std::string line;
    for (const ControlKey& key : CONTROL_KEYS) {
        const char* hint = playMode ? key.playHint : key.breedingHint;
        if (!hint)
            continue;
        if (!line.empty())
            line += "  ";
        line += hint;
    }
    return line;
}
