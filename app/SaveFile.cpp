#include "app/SaveFile.h"

#include "app/SaveRecords.h"
#include "engine/services/InputDeviceSet.h"
#include "engine/services/Keyboard.h"
#include "engine/services/Version.h"
#include "platform/AtomicFile.h"
#include "platform/InputFeed.h"
#include "platform/MemoryStream.h"
#include "world/RecordText.h"
#include "world/StateDump.h"
#include "world/StatisticsRecords.h"

namespace {

void WriteExtraRecords(CRecordWriter& w, const CWorld& world, const CInputDeviceSet* devices, const InputFeed& feed)
{
    w(Begin{"rotations"});
    w.Count(nullptr, world.creatures.size());
    w.LineEnd();
    for (std::size_t i = 0; i < world.creatures.size(); ++i) {
        w(Begin{"rotation"});
        w(Index{"rotation"}, i);
        RotationFields(w, world.creatures[i].transform);
        w.LineEnd();
    }
    w(Begin{"lineages"});
    w.Count(nullptr, world.creatures.size());
    w.LineEnd();
    for (std::size_t i = 0; i < world.creatures.size(); ++i) {
        w(Begin{"lineage"});
        w(Index{"lineage"}, i);
        LineageFields(w, world.creatures[i], RecordLimits{});
        w.LineEnd();
    }
    w(Begin{"outsideChanges"});
    w.Count(nullptr, world.outsideChanges.size());
    w.LineEnd();
    for (std::size_t i = 0; i < world.outsideChanges.size(); ++i) {
        w(Begin{"outsideChange"});
        w(Index{"outsideChange"}, i);
        OutsideChangeFields(w, world.outsideChanges[i], RecordLimits{});
        w.LineEnd();
    }
    w(Begin{"drawing"});
    DrawingFields(w, world);
    w.LineEnd();
    const WorldStatistics& statistics = world.statistics;
    w(Begin{"statistics"});
    w.Count(nullptr, statistics.generations.size());
    PlayStatisticsFields(w, statistics.play, RecordLimits{});
    w.LineEnd();
    for (std::size_t i = 0; i < statistics.generations.size(); ++i) {
        w(Begin{"generationStatistics"});
        w(Index{"generationStatistics"}, i);
        GenerationStatisticsFields(w, statistics.generations[i], RecordLimits{});
        w.LineEnd();
    }

    const CScenery* scenery = world.scenery.Get();
    const int current = scenery && scenery->currentHeights == scenery->heightsA ? 0 : 1;
    w(Begin{"water"});
    WaterFields(w, current);
    w.LineEnd();
    for (int field = 0; field < 2; ++field) {
        const std::int16_t* heights = scenery ? (field == 0 ? scenery->heightsA : scenery->heightsB) : nullptr;
        for (int x = 0; x < WATER_SIDE; ++x) {
            w(Begin{"heights"});
            w(HEIGHTS_FIELD, field);
            w(Index{"heights"}, static_cast<std::size_t>(x));
            for (int y = 0; y < WATER_SIDE; ++y)
                w(HEIGHT_FIELD, heights ? heights[x * WATER_SIDE + y] : 0);
            w.LineEnd();
        }
    }

    w(Begin{"feed"});
    FeedFields(w, feed);
    w.LineEnd();
    const CMouse* mouse = devices ? devices->GetMouse() : nullptr;
    const MouseMemory memory = mouse ? mouse->Memory() : MouseMemory{};
    w(Begin{"mouse"});
    MouseFields(w, memory);
    w.LineEnd();
    const CKeyboard* keyboard = devices ? devices->GetKeyboard() : nullptr;
    const BYTE released[KEYBOARD_STATE_SIZE] = {};
    w(Begin{"keyboard"});
    KeyboardFields(w, keyboard ? keyboard->Keys() : released);
    w.LineEnd();
}

void WriteSave(std::FILE* out, const CWorld& world, const CInputDeviceSet* devices, const InputFeed& feed,
               std::uint64_t turn)
{
    CRecordWriter w(out);
    std::fprintf(out, "%s\n", SAVE_HEADER);
    std::fprintf(out, "%s %s\n", PROGRAM_RECORD, PROGRAM_VERSION);
    w(Begin{"run"});
    RunFields(w, world);
    w(TURN_FIELD, turn);
    w.LineEnd();
    w(Begin{PARAMETERS_RECORD});
    ParameterFields(w, world.parameters);
    w.LineEnd();
    if (world.fork.forked) {
        w(Begin{FORK_RECORD});
        ForkFields(w, world.fork);
        w.LineEnd();
    }
    WriteStateRecords(world, out);
    WriteExtraRecords(w, world, devices, feed);
    std::fprintf(out, "end\n");
}

} // namespace

bool WriteSaveFile(const char* path, const CWorld& world, const CInputDeviceSet* devices, const InputFeed& feed,
                   std::uint64_t turn, std::string& error)
{
    CAtomicFile file(path);
    if (std::FILE* out = file.Stream())
        WriteSave(out, world, devices, feed, turn);
    return file.Commit(error);
}

std::string SaveText(const CWorld& world, const CInputDeviceSet* devices, const InputFeed& feed, std::uint64_t turn)
{
    // In memory: a keyframe is made while the disk may be full or at its size limit.
    CMemoryStream memory;
    std::string text;
    if (std::FILE* out = memory.Stream())
        WriteSave(out, world, devices, feed, turn);
    memory.Take(text);
    return text;
}
