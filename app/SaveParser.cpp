// The save's reader: ParseSave and ReadSaveFile of app/SaveFile.h.
#include "app/SaveFile.h"

#include "app/SaveRecords.h"
#include "engine/services/Printable.h"
#include "platform/FileIO.h"
#include "world/RecordText.h"
#include "world/StatisticsRecords.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Outside changes: a drag every turn of two generations, and more.
constexpr std::uint64_t MAX_SAVED_OUTSIDE_CHANGES = 1u << 20;
constexpr std::uintmax_t MAX_SAVE_BYTES = 64u << 20; // far above any real save

bool ReadRun(CRecordReader& r, SaveState& s)
{
    r(Begin{"run"});
    RunFields(r, s);
    r(TURN_FIELD, s.turn);
    r.LineEnd();
    if (r.NextIs(PARAMETERS_RECORD)) {
        r(Begin{PARAMETERS_RECORD});
        ParameterFields(r, s.parameters);
        r.LineEnd();
    }
    if (r.NextIs(FORK_RECORD)) {
        r(Begin{FORK_RECORD});
        ForkFields(r, s.fork);
        s.fork.forked = true;
        r.LineEnd();
    }
    r(Begin{"randomSeed"});
    RandomFields(r, s);
    return r.LineEnd();
}

bool ReadWorld(CRecordReader& r, SaveState& s, int& worldLine)
{
    if (!r(Begin{"world"}))
        return false;
    worldLine = r.LineNumber();
    WorldFields(r, RecordLimitsOf(s.parameters, s.fork), s);
    if (r.Ok() && s.generation > s.unattendedGenerations)
        return r.Fail("generation " + std::to_string(s.generation) + " is above the run's " +
                      std::to_string(s.unattendedGenerations) + " generations");
    r.LineEnd();
    r(Begin{"camera"});
    CameraFields(r, s);
    r.LineEnd();
    r(Begin{"stepClock"});
    StepClockFields(r, s);
    return r.LineEnd();
}

bool ReadGoals(CRecordReader& r, SaveState& s)
{
    std::size_t count = 0;
    if (!r(Begin{"goals"}) || !r.Count("goals", U32_MAX, count) || !r.LineEnd())
        return false;
    if (count == 0)
        return r.Fail("goals 0: there is always a goal");
    // A generation lays out its parameters' goals, play one; a fork's
    // generation under way keeps the goals of its history.
    const std::size_t most = s.fork.forked ? GOAL_LIST_RESERVE : s.parameters.goalsPerGeneration;
    if (count > most)
        return r.Fail("goals " + std::to_string(count) + " is above " + std::to_string(most));
    s.goals.assign(count, GoalPoint{});
    for (std::size_t i = 0; i < count; ++i) {
        r(Begin{"goal"});
        r(Index{"goal"}, i);
        GoalFields(r, s.goals[i], RecordLimitsOf(s.parameters, s.fork));
        if (!r.LineEnd())
            return false;
    }
    return true;
}

bool ReadCreature(CRecordReader& r, std::size_t index, const SaveState& s, const SizeRange& sizes, CCreature& c)
{
    std::size_t memberCount = 0;
    r(Begin{"creature"});
    r(Index{"creature"}, index);
    CreatureFields(r, c, s.goals.size(), s.stepClock, sizes);
    if (!r(Word{"members"}) ||
        !r.Count("members", U32_MAX, memberCount) || !r.LineEnd())
        return false;
    if (memberCount > MAX_MEMBERS)
        return r.Fail("members " + std::to_string(memberCount) + " is above " + std::to_string(MAX_MEMBERS));
    c.members.assign(memberCount, CFin{});
    for (std::size_t m = 0; m < memberCount; ++m) {
        CFin& fin = c.members[m];
        r(Begin{"member"});
        r(Index{"member"}, m);
        MemberFields(r, fin);
        // A fin fires at most once in each of its creature's steps.
        if (r.Ok() && fin.fireCount > c.age)
            return r.Fail("fireCount " + std::to_string(fin.fireCount) + " is above the creature's age " +
                          std::to_string(c.age));
        if (!r.LineEnd())
            return false;
    }
    return true;
}

bool ReadCreatures(CRecordReader& r, SaveState& s, int worldLine)
{
    std::size_t count = 0;
    if (!r(Begin{"creatures"}) || !r.Count("creatures", U32_MAX, count) || !r.LineEnd())
        return false;
    // A fork may have changed the population size: the generation under way
    // keeps the one it was bred with.
    if (!s.fork.forked && count != s.parameters.population)
        return r.Fail("creatures " + std::to_string(count) + ": a population has " +
                      std::to_string(s.parameters.population));
    if (count < MIN_POPULATION || count > MAX_POPULATION)
        return r.Fail("creatures " + std::to_string(count) + ": a population has " + std::to_string(MIN_POPULATION) +
                      " ... " + std::to_string(MAX_POPULATION));
    s.creatures.assign(count, CCreature{});
    // The population under way was bred once at the end of every ended generation.
    const SizeRange sizes = BredSizeRange(s.generation);
    for (std::size_t i = 0; i < count; ++i)
        if (!ReadCreature(r, i, s, sizes, s.creatures[i]))
            return false;
    if (s.grabbedIndex < -1 || s.grabbedIndex >= static_cast<std::int32_t>(count)) {
        r.error = "line " + std::to_string(worldLine) + ": grabbedIndex " + std::to_string(s.grabbedIndex) +
                  " is out of range (" + std::to_string(count) + " creatures)";
        return false;
    }

    std::size_t rotations = 0;
    if (!r(Begin{"rotations"}) || !r.Count("rotations", U32_MAX, rotations) || !r.LineEnd())
        return false;
    if (rotations != count)
        return r.Fail("rotations " + std::to_string(rotations) + " for " + std::to_string(count) + " creatures");
    for (std::size_t i = 0; i < count; ++i) {
        r(Begin{"rotation"});
        r(Index{"rotation"}, i);
        RotationFields(r, s.creatures[i].transform);
        if (!r.LineEnd())
            return false;
    }
    return true;
}

// Format 2's lineage of every creature and the outside changes of breeding.
bool ReadLineage(CRecordReader& r, SaveState& s)
{
    std::size_t count = 0;
    if (!r(Begin{"lineages"}) || !r.Count("lineages", U32_MAX, count) || !r.LineEnd())
        return false;
    if (count != s.creatures.size())
        return r.Fail("lineages " + std::to_string(count) + " for " + std::to_string(s.creatures.size()) +
                      " creatures");
    for (std::size_t i = 0; i < count; ++i) {
        r(Begin{"lineage"});
        r(Index{"lineage"}, i);
        LineageFields(r, s.creatures[i], RecordLimitsOf(s.parameters, s.fork));
        if (!r.LineEnd())
            return false;
    }
    if (!r(Begin{"outsideChanges"}) || !r.Count("outsideChanges", MAX_SAVED_OUTSIDE_CHANGES, count) ||
        !r.LineEnd())
        return false;
    s.outsideChanges.assign(count, OutsideChange{});
    for (std::size_t i = 0; i < count; ++i) {
        OutsideChange& c = s.outsideChanges[i];
        r(Begin{"outsideChange"});
        r(Index{"outsideChange"}, i);
        OutsideChangeFields(r, c, RecordLimitsOf(s.parameters, s.fork));
        if (!r.Ok())
            return false;
        if (i > 0 && c.frame < s.outsideChanges[i - 1].frame)
            return r.Fail("frame " + std::to_string(c.frame) + " is before the previous change's");
        if (!r.LineEnd())
            return false;
    }
    return true;
}

bool ReadDrawingAndStatistics(CRecordReader& r, SaveState& s)
{
    std::size_t count = 0;
    r(Begin{"drawing"});
    DrawingFields(r, s);
    r.LineEnd();
    if (!r(Begin{"statistics"}) || !r.Count("statistics", U32_MAX, count))
        return false;
    PlayStatisticsFields(r, s.statistics.play, RecordLimitsOf(s.parameters, s.fork));
    if (!r.LineEnd())
        return false;
    // One record per ended generation.
    if (count != s.generation)
        return r.Fail("statistics " + std::to_string(count) + " for " + std::to_string(s.generation) +
                      " ended generations");
    s.statistics.generations.assign(count, GenerationStatistics{});
    for (std::size_t i = 0; i < count; ++i) {
        GenerationStatistics& g = s.statistics.generations[i];
        r(Begin{"generationStatistics"});
        r(Index{"generationStatistics"}, i);
        GenerationStatisticsFields(r, g, RecordLimitsOf(s.parameters, s.fork));
        if (!r.Ok())
            return false;
        if (g.generation != i + 1)
            return r.Fail("generation " + std::to_string(g.generation) + " where generation " +
                          std::to_string(i + 1) + " was expected");
        // A generation's steps are the frames since the previous one's end
        // (in the frame counter's 32 bits, which a long run wraps).
        const std::uint32_t previousEnd = i == 0 ? 0 : s.statistics.generations[i - 1].endFrame;
        if (g.steps != g.endFrame - previousEnd)
            return r.Fail("steps " + std::to_string(g.steps) + " where endFrame " + std::to_string(g.endFrame) +
                          " is " + std::to_string(g.endFrame - previousEnd) + " frames after the previous end");
        if (!r.LineEnd())
            return false;
    }
    return true;
}

bool ReadWater(CRecordReader& r, SaveState& s)
{
    r(Begin{"water"});
    WaterFields(r, s.currentField);
    if (!r.LineEnd())
        return false;
    for (int field = 0; field < 2; ++field) {
        s.heights[field].assign(WATER_CELLS, 0);
        for (int x = 0; x < WATER_SIDE; ++x) {
            int savedField = 0;
            if (!r(Begin{"heights"}) || !r(HEIGHTS_FIELD, savedField))
                return false;
            if (savedField != field)
                return r.Fail("heights of field " + std::to_string(savedField) + " where field " +
                              std::to_string(field) + " was expected");
            r(Index{"heights"}, static_cast<std::size_t>(x));
            for (int y = 0; y < WATER_SIDE; ++y)
                r(HEIGHT_FIELD, s.heights[field][static_cast<std::size_t>(x * WATER_SIDE + y)]);
            if (!r.LineEnd())
                return false;
        }
    }
    return true;
}

bool ReadInput(CRecordReader& r, SaveState& s)
{
    r(Begin{"feed"});
    FeedFields(r, s.feed);
    r.LineEnd();
    r(Begin{"mouse"});
    MouseFields(r, s.mouse);
    const MouseMemory& m = s.mouse;
    const MouseMemory unset;
    const bool first = m.clipLeft == unset.clipLeft && m.clipTop == unset.clipTop && m.clipRight == unset.clipRight &&
                       m.clipBottom == unset.clipBottom;
    if (r.Ok() && !first && (m.clipLeft != 0 || m.clipTop != 0 || m.clipRight < 0 || m.clipBottom < 0))
        return r.Fail("clip " + std::to_string(m.clipLeft) + " " + std::to_string(m.clipTop) + " " +
                      std::to_string(m.clipRight) + " " + std::to_string(m.clipBottom) +
                      " is neither a client area (0 0 width height) nor the mouse's first (1 1 -1 -1)");
    r.LineEnd();
    r(Begin{"keyboard"});
    KeyboardFields(r, s.keyboardKeys);
    return r.LineEnd();
}

// Sets format to the save's format, 1 or 2.
bool ReadHeader(CRecordReader& r, const std::string& text, int& format)
{
    if (text.empty()) {
        r.error = "line 1: the file is empty";
        return false;
    }
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        r.error = "line 1: the file begins with a UTF-8 byte-order mark; a save is plain ASCII text";
        return false;
    }
    const std::string first = text.substr(0, text.find('\n'));
    for (const char* header : {SAVE_HEADER, SAVE_HEADER_1})
        if (first == header || first == std::string(header) + "\r") {
            format = header == SAVE_HEADER ? 2 : 1;
            return r(Begin{SAVE_HEADER_WORD}) && r(Word{format == 2 ? "2" : "1"}) && r.LineEnd() &&
                   r.SkipOptional(PROGRAM_RECORD);
        }
    if (first.rfind(std::string(SAVE_HEADER_WORD) + " ", 0) == 0) {
        r.error = "line 1: version '" + PrintableExcerpt(first.substr(std::strlen(SAVE_HEADER_WORD) + 1)) +
                  "' is not one this program reads (it reads '" + SAVE_HEADER_1 + "' and '" + SAVE_HEADER + "')";
        return false;
    }
    r.error = std::string("line 1: not a swimlab save (it begins '") + SAVE_HEADER + "')";
    return false;
}

} // namespace

bool ParseSave(const std::string& text, SaveState& out, std::string& error)
{
    CRecordReader r(text);
    SaveState s;
    int worldLine = 0;
    int format = 0;
    const bool ok = ReadHeader(r, text, format) && ReadRun(r, s) && ReadWorld(r, s, worldLine) && ReadGoals(r, s) &&
                    ReadCreatures(r, s, worldLine) && (format == 1 || ReadLineage(r, s)) &&
                    ReadDrawingAndStatistics(r, s) && ReadWater(r, s) &&
                    ReadInput(r, s) && r(Begin{"end"}) && r.LineEnd();
    if (!ok) {
        error = r.error;
        return false;
    }
    if (!r.AtEnd()) {
        error = "line " + std::to_string(r.LineNumber() + 1) + ": unexpected text after 'end'";
        return false;
    }
    out = std::move(s);
    return true;
}

bool MayOpenToRead(const char* path, std::string& error)
{
    switch (GetFileKind(path)) {
    case FileKind::FOLDER: error = "is a directory"; return false;
    case FileKind::OTHER: error = "is not a regular file (a FIFO, a socket or a device)"; return false;
    default: return true;
    }
}

bool ReadSaveFile(const char* path, SaveState& out, std::string& error)
{
    if (!MayOpenToRead(path, error))
        return false;
    std::error_code code;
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
