#include "app/SaveFile.h"

#include "engine/services/Printable.h"

#include "creature/CreatureDraw.h"
#include "engine/services/InputDeviceSet.h"
#include "engine/services/Keyboard.h"
#include "platform/AtomicFile.h"
#include "platform/InputFeed.h"
#include "world/StateDump.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

constexpr const char* SAVE_HEADER = "swimlab-save 1";
constexpr const char* SAVE_HEADER_WORD = "swimlab-save";
constexpr std::size_t MAX_GOALS = GOAL_LIST_RESERVE;
constexpr std::size_t MOUSE_BUTTONS = sizeof(DIMOUSESTATE2::rgbButtons);
constexpr std::uintmax_t MAX_SAVE_BYTES = 64u << 20; // far above any real save

double F(float value) { return static_cast<double>(value); }

// The 13 entries of a transform besides its position (the fourth row's first
// three), which the state dump's creature record holds.
float* RotationEntry(D3DXMATRIX& m, int i)
{
    float* const entries[] = {&m._11, &m._12, &m._13, &m._14, &m._21, &m._22, &m._23,
                              &m._24, &m._31, &m._32, &m._33, &m._34, &m._44};
    return entries[i];
}
constexpr int ROTATION_ENTRIES = 13;

void WriteCodesDown(std::FILE* out, const BYTE* bytes, std::size_t count)
{
    std::size_t down = 0;
    for (std::size_t i = 0; i < count; ++i)
        down += bytes[i] != 0 ? 1 : 0;
    std::fprintf(out, " %zu", down);
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i] != 0)
            std::fprintf(out, " %zu", i);
}

void WriteExtraRecords(std::FILE* out, const CWorld& world, const CInputDeviceSet* devices, const InputFeed& feed)
{
    std::fprintf(out, "rotations %zu\n", world.creatures.size());
    for (std::size_t i = 0; i < world.creatures.size(); ++i) {
        D3DXMATRIX m = world.creatures[i].transform;
        std::fprintf(out, "rotation %zu", i);
        for (int e = 0; e < ROTATION_ENTRIES; ++e)
            std::fprintf(out, " %.9g", F(*RotationEntry(m, e)));
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "drawing goalBlink %u heldPhase %.9g overlayShown %d\n", static_cast<unsigned>(goalBlink),
                 F(heldPhase), world.overlayShown ? 1 : 0);
    const WorldStatistics& statistics = world.statistics;
    std::fprintf(out, "statistics %zu playFinished %u playBestFinishTime %.9g\n", statistics.generations.size(),
                 statistics.play.finished, F(statistics.play.bestFinishTime));
    for (std::size_t i = 0; i < statistics.generations.size(); ++i) {
        const GenerationStatistics& g = statistics.generations[i];
        std::fprintf(out,
                     "generationStatistics %zu generation %u steps %u endFrame %u finished %u dead %u bestFinishTime "
                     "%.9g medianFinishTime %.9g worstFinishTime %.9g parents %u meanMembers %.9g meanSize %.9g "
                     "meanWeight %.9g meanFinPower %.9g meanEnergy %.9g meanFiringsPerStep %.9g\n",
                     i, g.generation, g.steps, g.endFrame, g.finished, g.dead, F(g.bestFinishTime),
                     F(g.medianFinishTime), F(g.worstFinishTime), g.parents, F(g.meanMembers), F(g.meanSize),
                     F(g.meanWeight), F(g.meanFinPower), F(g.meanEnergy), F(g.meanFiringsPerStep));
    }

    const CScenery* scenery = world.scenery.Get();
    std::fprintf(out, "water current %d\n", scenery && scenery->currentHeights == scenery->heightsA ? 0 : 1);
    for (int field = 0; field < 2; ++field) {
        const std::int16_t* heights = scenery ? (field == 0 ? scenery->heightsA : scenery->heightsB) : nullptr;
        for (int x = 0; x < WATER_SIDE; ++x) {
            std::fprintf(out, "heights %d %d", field, x);
            for (int y = 0; y < WATER_SIDE; ++y)
                std::fprintf(out, " %d", heights ? static_cast<int>(heights[x * WATER_SIDE + y]) : 0);
            std::fprintf(out, "\n");
        }
    }

    std::fprintf(out, "feed cursor %d %d focused %d keys", feed.cursorX, feed.cursorY, feed.focused ? 1 : 0);
    WriteCodesDown(out, feed.keys, sizeof feed.keys);
    std::fprintf(out, " buttons");
    WriteCodesDown(out, feed.buttons, sizeof feed.buttons);
    std::fprintf(out, " keysWentDown");
    WriteCodesDown(out, feed.keysWentDown, sizeof feed.keysWentDown);
    std::fprintf(out, " buttonsWentDown");
    WriteCodesDown(out, feed.buttonsWentDown, sizeof feed.buttonsWentDown);
    std::fprintf(out, "\n");

    const CMouse* mouse = devices ? devices->GetMouse() : nullptr;
    const MouseMemory memory = mouse ? mouse->Memory() : MouseMemory{};
    std::fprintf(out, "mouse buttons");
    for (BYTE button : memory.state.rgbButtons)
        std::fprintf(out, " %d", (button & DI_PRESSED) != 0 ? 1 : 0);
    std::fprintf(out, " motion %d %d %d totals %d %d %d cursor %.9g %.9g clip %d %d %d %d\n", memory.state.lX,
                 memory.state.lY, memory.state.lZ, memory.totalX, memory.totalY, memory.totalZ, F(memory.cursorX),
                 F(memory.cursorY), memory.clipLeft, memory.clipTop, memory.clipRight, memory.clipBottom);

    const CKeyboard* keyboard = devices ? devices->GetKeyboard() : nullptr;
    BYTE keys[KEYBOARD_STATE_SIZE] = {};
    if (keyboard)
        for (DWORD k = 0; k < KEYBOARD_STATE_SIZE; ++k)
            keys[k] = (keyboard->Keys()[k] & DI_PRESSED) != 0 ? 1 : 0;
    std::fprintf(out, "keyboard keys");
    WriteCodesDown(out, keys, sizeof keys);
    std::fprintf(out, "\n");
}

// Reads the save line by line and word by word; the first fault ends the
// reading with "line N: <what>".
class CSaveParser {
public:
    explicit CSaveParser(const std::string& text)
    {
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }

    bool Fail(const std::string& what)
    {
        if (error.empty())
            error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    }

    // The next line, which must begin with the record's word.
    bool Record(const char* word)
    {
        if (next >= lines.size()) {
            lineNumber = static_cast<int>(lines.size()) + 1;
            return Fail(std::string("the file ends early, where '") + word + "' was expected");
        }
        lineNumber = static_cast<int>(next) + 1;
        Split(lines[next++]);
        return Word(word);
    }

    bool AtEnd() const { return next >= lines.size(); }
    int LineNumber() const { return lineNumber; }

    bool Word(const char* word)
    {
        if (cursor >= words.size())
            return Fail(std::string(cursor == 0 ? "an empty line" : "the line ends") + " where '" + word +
                        "' was expected");
        if (words[cursor] != word)
            return Fail(std::string("expected '") + word + "', found '" + PrintableExcerpt(words[cursor]) + "'");
        ++cursor;
        return true;
    }

    bool Unsigned(const char* what, std::uint64_t max, std::uint64_t& out)
    {
        const std::string* word = Value(what);
        if (!word)
            return false;
        std::uint64_t value = 0;
        bool ok = !word->empty();
        for (char c : *word) {
            if (c < '0' || c > '9' || value > (max - static_cast<std::uint64_t>(c - '0')) / 10) {
                ok = false;
                break;
            }
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (!ok)
            return Fail(std::string(what) + " '" + PrintableExcerpt(*word) + "' is not a whole number in 0 ... " +
                        std::to_string(max));
        out = value;
        return true;
    }

    template <typename T>
    bool Unsigned(const char* what, std::uint64_t max, T& out)
    {
        std::uint64_t value = 0;
        if (!Unsigned(what, max, value))
            return false;
        out = static_cast<T>(value);
        return true;
    }

    bool Signed(const char* what, std::int64_t min, std::int64_t max, std::int64_t& out)
    {
        const std::string* word = Value(what);
        if (!word)
            return false;
        errno = 0;
        char* end = nullptr;
        const long long value = std::strtoll(word->c_str(), &end, 10);
        const bool digitsOnly = !word->empty() && word->find_first_not_of("-0123456789") == std::string::npos;
        if (!digitsOnly || *end != '\0' || errno != 0 || value < min || value > max)
            return Fail(std::string(what) + " '" + PrintableExcerpt(*word) + "' is not a whole number in " +
                        std::to_string(min) + " ... " + std::to_string(max));
        out = value;
        return true;
    }

    template <typename T>
    bool Signed(const char* what, T& out)
    {
        std::int64_t value = 0;
        if (!Signed(what, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), value))
            return false;
        out = static_cast<T>(value);
        return true;
    }

    bool Float(const char* what, float& out)
    {
        const std::string* word = Value(what);
        if (!word)
            return false;
        errno = 0;
        char* end = nullptr;
        const float value = std::strtof(word->c_str(), &end);
        if (word->empty() || *end != '\0')
            return Fail(std::string(what) + " '" + PrintableExcerpt(*word) + "' is not a number");
        if (!std::isfinite(value))
            return Fail(std::string(what) + " '" + PrintableExcerpt(*word) + "' is not a finite number");
        out = value;
        return true;
    }

    bool FloatIn(const char* what, float min, float max, float& out)
    {
        if (!Float(what, out))
            return false;
        if (out < min || out > max)
            return Fail(std::string(what) + " " + Number(out) + " is outside " + Number(min) + " ... " + Number(max));
        return true;
    }

    bool Flag(const char* what, bool& out)
    {
        std::uint32_t value = 0;
        if (!Unsigned(what, 1, value))
            return false;
        out = value != 0;
        return true;
    }

    // Name and value in one go, as most fields are written.
    template <typename T>
    bool UnsignedField(const char* name, std::uint64_t max, T& out)
    {
        return Word(name) && Unsigned(name, max, out);
    }
    bool FloatField(const char* name, float& out) { return Word(name) && Float(name, out); }
    bool FlagField(const char* name, bool& out) { return Word(name) && Flag(name, out); }

    // A record's index, which must count up from 0.
    bool Index(const char* record, std::size_t expected)
    {
        std::size_t index = 0;
        if (!Unsigned(record, std::numeric_limits<std::uint32_t>::max(), index))
            return false;
        if (index != expected)
            return Fail(std::string(record) + " " + std::to_string(index) + " where " + record + " " +
                        std::to_string(expected) + " was expected");
        return true;
    }

    bool LineEnd()
    {
        if (cursor < words.size())
            return Fail("unexpected '" + PrintableExcerpt(words[cursor]) + "' at the end of the line");
        return true;
    }

    static std::string Number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
        return text;
    }

    std::string error;

private:
    void Split(const std::string& line)
    {
        words.clear();
        cursor = 0;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
                ++i;
            const std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                ++i;
            if (i > start)
                words.push_back(line.substr(start, i - start));
        }
    }

    const std::string* Value(const char* what)
    {
        if (cursor >= words.size()) {
            Fail(std::string("the line ends where ") + what + " was expected");
            return nullptr;
        }
        return &words[cursor++];
    }

    std::vector<std::string> lines;
    std::size_t next = 0;
    int lineNumber = 0;
    std::vector<std::string> words;
    std::size_t cursor = 0;
};

// "n c1 c2 ...": n distinct codes below count, each marked in bytes as value.
bool ReadCodesDown(CSaveParser& p, const char* what, std::size_t count, std::uint8_t value, std::uint8_t* bytes)
{
    std::size_t n = 0;
    if (!p.Unsigned(what, count, n))
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t code = 0;
        if (!p.Unsigned(what, count - 1, code))
            return false;
        if (bytes[code] != 0)
            return p.Fail(std::string(what) + " " + std::to_string(code) + " is listed twice");
        bytes[code] = value;
    }
    return true;
}

bool ReadRun(CSaveParser& p, SaveState& s)
{
    return p.Record("run") && p.UnsignedField("seed", std::numeric_limits<std::uint32_t>::max(), s.startSeed) &&
           p.UnsignedField("generations", MAX_UNATTENDED_GENERATIONS, s.unattendedGenerations) &&
           p.UnsignedField("turn", std::numeric_limits<std::uint64_t>::max(), s.turn) && p.LineEnd() &&
           p.Record("randomSeed") &&
           p.Unsigned("randomSeed", std::numeric_limits<std::uint32_t>::max(), s.randomState) && p.LineEnd();
}

bool ReadWorld(CSaveParser& p, SaveState& s, int& worldLine)
{
    constexpr std::uint64_t U32_MAX = std::numeric_limits<std::uint32_t>::max();
    if (!p.Record("world"))
        return false;
    worldLine = p.LineNumber();
    if (!p.UnsignedField("frameCounter", U32_MAX, s.frameCounter) ||
        !p.UnsignedField("generation", U32_MAX, s.generation))
        return false;
    if (s.generation > s.unattendedGenerations)
        return p.Fail("generation " + std::to_string(s.generation) + " is above the run's " +
                      std::to_string(s.unattendedGenerations) + " generations");
    if (!p.UnsignedField("step", STEPS_PER_GENERATION - 1, s.step) || !p.FlagField("playMode", s.playMode) ||
        !p.FlagField("paused", s.paused) || !p.FlagField("drawFlag", s.drawFlag) ||
        !p.Word("renderFrequency") || !p.Unsigned("renderFrequency", MAX_RENDER_FREQUENCY, s.renderFrequency))
        return false;
    if (s.renderFrequency < MIN_RENDER_FREQUENCY)
        return p.Fail("renderFrequency 0 is outside 1 ... " + std::to_string(MAX_RENDER_FREQUENCY));
    return p.Word("grabbedIndex") && p.Signed("grabbedIndex", s.grabbedIndex) && p.LineEnd() &&
           p.Record("camera") && p.Word("zoom") && p.FloatIn("zoom", MIN_ZOOM, MAX_ZOOM, s.zoom) && p.Word("pan") &&
           p.FloatIn("pan", -MAX_PAN, MAX_PAN, s.pan.x) && p.FloatIn("pan", -MAX_PAN, MAX_PAN, s.pan.y) &&
           p.FloatIn("pan", -MAX_PAN, MAX_PAN, s.pan.z) && p.LineEnd() &&
           p.Record("stepClock") && p.Float("stepClock", s.stepClock) && p.LineEnd();
}

bool ReadGoals(CSaveParser& p, SaveState& s)
{
    std::size_t count = 0;
    if (!p.Record("goals") || !p.Unsigned("goals", std::numeric_limits<std::uint32_t>::max(), count) || !p.LineEnd())
        return false;
    if (count == 0)
        return p.Fail("goals 0: there is always a goal");
    if (count > MAX_GOALS)
        return p.Fail("goals " + std::to_string(count) + " is above " + std::to_string(MAX_GOALS));
    s.goals.assign(count, GoalPoint{});
    for (std::size_t i = 0; i < count; ++i) {
        GoalPoint& g = s.goals[i];
        if (!p.Record("goal") || !p.Index("goal", i) || !p.Float("x", g.x) || !p.Float("y", g.y) ||
            !p.Float("z", g.z) || !p.Float("store", g.store) || !p.LineEnd())
            return false;
    }
    return true;
}

bool ReadMember(CSaveParser& p, std::size_t index, SavedMember& m)
{
    return p.Record("member") && p.Index("member", index) && p.FloatField("angle", m.angle) && p.Word("power") &&
           p.FloatIn("power", MEMBER_MIN_POWER, MEMBER_MAX_POWER, m.power) &&
           p.UnsignedField("fireCount", std::numeric_limits<std::uint32_t>::max(), m.fireCount) &&
           p.FloatField("activity", m.activity) && p.FlagField("strongWiggle", m.strongWiggle) && p.LineEnd();
}

bool ReadCreature(CSaveParser& p, std::size_t index, std::size_t goalCount, SavedCreature& c)
{
    if (!p.Record("creature") || !p.Index("creature", index) || !p.Word("colour"))
        return false;
    for (float& channel : c.colour)
        if (!p.FloatIn("colour", 0.0f, 1.0f, channel))
            return false;
    if (!p.Word("size") || !p.FloatIn("size", MIN_SIZE, MAX_SIZE, c.size) || !p.FloatField("weight", c.weight))
        return false;
    if (c.weight != c.size) // what UpdateWeight makes of the size
        return p.Fail("weight " + CSaveParser::Number(c.weight) + " differs from size " + CSaveParser::Number(c.size));
    if (!p.FloatField("energy", c.energy))
        return false;
    const float cap = ENERGY_PER_SIZE * c.size < MAX_ENERGY ? ENERGY_PER_SIZE * c.size : MAX_ENERGY;
    if (c.energy > cap)
        return p.Fail("energy " + CSaveParser::Number(c.energy) + " is above " + CSaveParser::Number(cap) +
                      " for size " + CSaveParser::Number(c.size));
    std::size_t memberCount = 0;
    if (!p.UnsignedField("age", std::numeric_limits<std::uint32_t>::max(), c.age) || !p.Word("position") ||
        !p.Float("position", c.transform._41) || !p.Float("position", c.transform._42) ||
        !p.Float("position", c.transform._43) || !p.Word("velocity") || !p.Float("velocity", c.velocity.x) ||
        !p.Float("velocity", c.velocity.y) || !p.Float("velocity", c.velocity.z) ||
        !p.FloatField("heading", c.heading) || !p.FloatField("turnRate", c.turnRate) ||
        !p.UnsignedField("goalIndex", std::numeric_limits<std::uint32_t>::max(), c.goalIndex))
        return false;
    if (c.goalIndex >= goalCount)
        return p.Fail("goalIndex " + std::to_string(c.goalIndex) + " is out of range (" + std::to_string(goalCount) +
                      " goals)");
    if (!p.FlagField("finished", c.finished) || !p.FlagField("held", c.held) ||
        !p.FloatField("finishTime", c.finishTime) || !p.Word("members") ||
        !p.Unsigned("members", std::numeric_limits<std::uint32_t>::max(), memberCount) || !p.LineEnd())
        return false;
    if (memberCount > MAX_MEMBERS)
        return p.Fail("members " + std::to_string(memberCount) + " is above " + std::to_string(MAX_MEMBERS));
    c.members.assign(memberCount, SavedMember{});
    for (std::size_t m = 0; m < memberCount; ++m)
        if (!ReadMember(p, m, c.members[m]))
            return false;
    return true;
}

bool ReadCreatures(CSaveParser& p, SaveState& s, int worldLine)
{
    std::size_t count = 0;
    if (!p.Record("creatures") || !p.Unsigned("creatures", std::numeric_limits<std::uint32_t>::max(), count) ||
        !p.LineEnd())
        return false;
    if (count != POPULATION_SIZE)
        return p.Fail("creatures " + std::to_string(count) + ": a population has " + std::to_string(POPULATION_SIZE));
    s.creatures.assign(count, SavedCreature{});
    for (std::size_t i = 0; i < count; ++i)
        if (!ReadCreature(p, i, s.goals.size(), s.creatures[i]))
            return false;
    if (s.grabbedIndex < -1 || s.grabbedIndex >= static_cast<std::int32_t>(count)) {
        p.error = "line " + std::to_string(worldLine) + ": grabbedIndex " + std::to_string(s.grabbedIndex) +
                  " is out of range (" + std::to_string(count) + " creatures)";
        return false;
    }

    std::size_t rotations = 0;
    if (!p.Record("rotations") || !p.Unsigned("rotations", std::numeric_limits<std::uint32_t>::max(), rotations) ||
        !p.LineEnd())
        return false;
    if (rotations != count)
        return p.Fail("rotations " + std::to_string(rotations) + " for " + std::to_string(count) + " creatures");
    for (std::size_t i = 0; i < count; ++i) {
        if (!p.Record("rotation") || !p.Index("rotation", i))
            return false;
        for (int e = 0; e < ROTATION_ENTRIES; ++e)
            if (!p.Float("rotation", *RotationEntry(s.creatures[i].transform, e)))
                return false;
        if (!p.LineEnd())
            return false;
    }
    return true;
}

bool ReadGenerationStatistics(CSaveParser& p, std::size_t index, GenerationStatistics& g)
{
    constexpr std::uint64_t U32_MAX = std::numeric_limits<std::uint32_t>::max();
    if (!p.Record("generationStatistics") || !p.Index("generationStatistics", index) ||
        !p.UnsignedField("generation", U32_MAX, g.generation))
        return false;
    if (g.generation != index + 1)
        return p.Fail("generation " + std::to_string(g.generation) + " where generation " +
                      std::to_string(index + 1) + " was expected");
    return p.UnsignedField("steps", STEPS_PER_GENERATION, g.steps) &&
           p.UnsignedField("endFrame", U32_MAX, g.endFrame) &&
           p.UnsignedField("finished", POPULATION_SIZE, g.finished) &&
           p.UnsignedField("dead", POPULATION_SIZE, g.dead) && p.FloatField("bestFinishTime", g.bestFinishTime) &&
           p.FloatField("medianFinishTime", g.medianFinishTime) &&
           p.FloatField("worstFinishTime", g.worstFinishTime) &&
           p.UnsignedField("parents", POPULATION_SIZE, g.parents) && p.FloatField("meanMembers", g.meanMembers) &&
           p.FloatField("meanSize", g.meanSize) && p.FloatField("meanWeight", g.meanWeight) &&
           p.FloatField("meanFinPower", g.meanFinPower) && p.FloatField("meanEnergy", g.meanEnergy) &&
           p.FloatField("meanFiringsPerStep", g.meanFiringsPerStep) && p.LineEnd();
}

bool ReadDrawingAndStatistics(CSaveParser& p, SaveState& s)
{
    std::size_t count = 0;
    if (!p.Record("drawing") || !p.UnsignedField("goalBlink", 255, s.goalBlink) ||
        !p.FloatField("heldPhase", s.heldPhase) || !p.FlagField("overlayShown", s.overlayShown) || !p.LineEnd() ||
        !p.Record("statistics") || !p.Unsigned("statistics", std::numeric_limits<std::uint32_t>::max(), count) ||
        !p.UnsignedField("playFinished", POPULATION_SIZE, s.statistics.play.finished) ||
        !p.FloatField("playBestFinishTime", s.statistics.play.bestFinishTime) || !p.LineEnd())
        return false;
    // One record per ended generation.
    if (count != s.generation)
        return p.Fail("statistics " + std::to_string(count) + " for " + std::to_string(s.generation) +
                      " ended generations");
    s.statistics.generations.assign(count, GenerationStatistics{});
    for (std::size_t i = 0; i < count; ++i)
        if (!ReadGenerationStatistics(p, i, s.statistics.generations[i]))
            return false;
    return true;
}

bool ReadWater(CSaveParser& p, SaveState& s)
{
    if (!p.Record("water") || !p.UnsignedField("current", 1, s.currentField) || !p.LineEnd())
        return false;
    for (int field = 0; field < 2; ++field) {
        s.heights[field].assign(WATER_CELLS, 0);
        for (int x = 0; x < WATER_SIDE; ++x) {
            int savedField = 0;
            if (!p.Record("heights") || !p.Unsigned("field", 1, savedField))
                return false;
            if (savedField != field)
                return p.Fail("heights of field " + std::to_string(savedField) + " where field " +
                              std::to_string(field) + " was expected");
            if (!p.Index("heights", static_cast<std::size_t>(x)))
                return false;
            for (int y = 0; y < WATER_SIDE; ++y)
                if (!p.Signed("height", s.heights[field][static_cast<std::size_t>(x * WATER_SIDE + y)]))
                    return false;
            if (!p.LineEnd())
                return false;
        }
    }
    return true;
}

bool ReadInput(CSaveParser& p, SaveState& s)
{
    if (!p.Record("feed") || !p.Word("cursor") || !p.Signed("cursor", s.feedCursorX) ||
        !p.Signed("cursor", s.feedCursorY) || !p.FlagField("focused", s.feedFocused) || !p.Word("keys") ||
        !ReadCodesDown(p, "key", KEYBOARD_STATE_SIZE, 1, s.feedKeys) || !p.Word("buttons") ||
        !ReadCodesDown(p, "button", MOUSE_BUTTONS, 1, s.feedButtons) || !p.Word("keysWentDown") ||
        !ReadCodesDown(p, "key", KEYBOARD_STATE_SIZE, 1, s.feedKeysWentDown) || !p.Word("buttonsWentDown") ||
        !ReadCodesDown(p, "button", MOUSE_BUTTONS, 1, s.feedButtonsWentDown) || !p.LineEnd())
        return false;

    MouseMemory& m = s.mouse;
    if (!p.Record("mouse") || !p.Word("buttons"))
        return false;
    for (BYTE& button : m.state.rgbButtons) {
        bool down = false;
        if (!p.Flag("button", down))
            return false;
        button = down ? DI_PRESSED : 0;
    }
    return p.Word("motion") && p.Signed("motion", m.state.lX) && p.Signed("motion", m.state.lY) &&
           p.Signed("motion", m.state.lZ) && p.Word("totals") && p.Signed("totals", m.totalX) &&
           p.Signed("totals", m.totalY) && p.Signed("totals", m.totalZ) && p.Word("cursor") &&
           p.Float("cursor", m.cursorX) && p.Float("cursor", m.cursorY) && p.Word("clip") &&
           p.Signed("clip", m.clipLeft) && p.Signed("clip", m.clipTop) && p.Signed("clip", m.clipRight) &&
           p.Signed("clip", m.clipBottom) && p.LineEnd() && p.Record("keyboard") && p.Word("keys") &&
           ReadCodesDown(p, "key", KEYBOARD_STATE_SIZE, DI_PRESSED, s.keyboardKeys) && p.LineEnd();
}

bool ReadHeader(CSaveParser& p, const std::string& text)
{
    if (text.empty()) {
        p.error = "line 1: the file is empty";
        return false;
    }
    const std::string first = text.substr(0, text.find('\n'));
    if (first == SAVE_HEADER || first == std::string(SAVE_HEADER) + "\r")
        return p.Record(SAVE_HEADER_WORD) && p.Word("1") && p.LineEnd();
    if (first.rfind(std::string(SAVE_HEADER_WORD) + " ", 0) == 0) {
        p.error = "line 1: version '" + PrintableExcerpt(first.substr(std::strlen(SAVE_HEADER_WORD) + 1)) +
                  "' is not one this program reads (it reads '" + SAVE_HEADER + "')";
        return false;
    }
    p.error = std::string("line 1: not a swimlab save (it begins '") + SAVE_HEADER + "')";
    return false;
}

} // namespace

bool WriteSaveFile(const char* path, const CWorld& world, const CInputDeviceSet* devices, const InputFeed& feed,
                   std::uint64_t turn, std::string& error)
{
    CAtomicFile file(path);
    std::FILE* out = file.Stream();
    if (out) {
        std::fprintf(out, "%s\n", SAVE_HEADER);
        std::fprintf(out, "run seed %u generations %u turn %llu\n", world.startSeed, world.unattendedGenerations,
                     static_cast<unsigned long long>(turn));
        WriteStateRecords(world, out);
        WriteExtraRecords(out, world, devices, feed);
        std::fprintf(out, "end\n");
    }
    return file.Commit(error);
}

bool ParseSave(const std::string& text, SaveState& out, std::string& error)
{
    CSaveParser p(text);
    SaveState s;
    int worldLine = 0;
    const bool ok = ReadHeader(p, text) && ReadRun(p, s) && ReadWorld(p, s, worldLine) && ReadGoals(p, s) &&
                    ReadCreatures(p, s, worldLine) && ReadDrawingAndStatistics(p, s) && ReadWater(p, s) &&
                    ReadInput(p, s) && p.Record("end") && p.LineEnd();
    if (!ok) {
        error = p.error;
        return false;
    }
    if (!p.AtEnd()) {
        error = "line " + std::to_string(p.LineNumber() + 1) + ": unexpected text after 'end'";
        return false;
    }
    out = std::move(s);
    return true;
}

bool ReadSaveFile(const char* path, SaveState& out, std::string& error)
{
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        error = "is a directory";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (!code && size > MAX_SAVE_BYTES) {
        error = "larger than any save (" + std::to_string(size) + " bytes)";
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        error = "cannot be read";
        return false;
    }
    return ParseSave(text, out, error);
}
