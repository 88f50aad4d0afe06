#include "world/StateDump.h"

#include "platform/AtomicFile.h"
#include "world/RecordText.h"
#include "world/StateRecords.h"

#include <cstdio>

void WriteStateRecords(const CWorld& world, std::FILE* out)
{
    CRecordWriter w(out);
    w(Begin{"randomSeed"});
    RandomFields(w, world);
    w.LineEnd();
    w(Begin{"world"});
    WorldFields(w, RecordLimits{}, world);
    w.LineEnd();
    w(Begin{"camera"});
    CameraFields(w, world);
    w.LineEnd();
    w(Begin{"stepClock"});
    StepClockFields(w, world);
    w.LineEnd();
    const auto& goals = world.goals;
    w(Begin{"goals"});
    w.Count(nullptr, goals.size());
    w.LineEnd();
    for (std::size_t i = 0; i < goals.size(); ++i) {
        w(Begin{"goal"});
        w(Index{"goal"}, i);
        GoalFields(w, goals[i], RecordLimits{});
        w.LineEnd();
    }
    w(Begin{"creatures"});
    w.Count(nullptr, world.creatures.size());
    w.LineEnd();
    for (std::size_t i = 0; i < world.creatures.size(); ++i) {
        const CCreature& c = world.creatures[i];
        w(Begin{"creature"});
        w(Index{"creature"}, i);
        CreatureFields(w, c, goals.size(), world.stepClock, BredSizeRange(world.generation));
        w.Count("members", c.members.size());
        w.LineEnd();
        for (std::size_t m = 0; m < c.members.size(); ++m) {
            w(Begin{"member"});
            w(Index{"member"}, m);
            MemberFields(w, c.members[m]);
            w.LineEnd();
        }
    }
}

bool WriteStateDump(const CWorld& world, const char* path, std::string& error)
{
    // Binary, so that the dump has the same bytes on every platform (no CRLF on Windows).
    CAtomicFile file(path);
    if (std::FILE* out = file.Stream()) {
        std::fprintf(out, "swimlab-state 1\n");
        WriteStateRecords(world, out);
        std::fprintf(out, "end\n");
    }
    return file.Commit(error);
}
