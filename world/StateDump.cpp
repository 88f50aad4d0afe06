#include "world/StateDump.h"

#include "platform/AtomicFile.h"
#include "world/World.h"

#include <cstdio>

namespace {

double F(float value) { return static_cast<double>(value); }

} // namespace

void WriteStateRecords(const CWorld& world, std::FILE* out)
{
    std::fprintf(out, "randomSeed %u\n", world.random.state);
    std::fprintf(out,
                 "world frameCounter %u generation %u step %u playMode %d paused %d drawFlag %d renderFrequency %u "
                 "grabbedIndex %d\n",
                 world.frameCounter, world.generation, world.step, world.playMode ? 1 : 0, world.paused ? 1 : 0,
                 world.drawFlag ? 1 : 0, world.renderFrequency, world.grabbedIndex);
    std::fprintf(out, "camera zoom %.9g pan %.9g %.9g %.9g\n", F(world.camera.zoom), F(world.camera.pan.x), F(world.camera.pan.y),
                 F(world.camera.pan.z));
    std::fprintf(out, "stepClock %.9g\n", F(world.stepClock));
    std::fprintf(out, "goals %zu\n", world.goals.size());
    for (std::size_t i = 0; i < world.goals.size(); ++i) {
        const GoalPoint& g = world.goals[i];
        std::fprintf(out, "goal %zu %.9g %.9g %.9g %.9g\n", i, F(g.x), F(g.y), F(g.z), F(g.store));
    }
    std::fprintf(out, "creatures %zu\n", world.creatures.size());
    for (std::size_t i = 0; i < world.creatures.size(); ++i) {
        const CCreature& c = world.creatures[i];
        std::fprintf(out,
                     "creature %zu colour %.9g %.9g %.9g %.9g size %.9g weight %.9g energy %.9g age %u position %.9g "
                     "%.9g %.9g velocity %.9g %.9g %.9g heading %.9g turnRate %.9g goalIndex %u finished %d held %d "
                     "finishTime %.9g members %zu\n",
                     i, F(c.colour[0]), F(c.colour[1]), F(c.colour[2]), F(c.colour[3]), F(c.size), F(c.weight),
                     F(c.energy), c.age, F(c.transform._41), F(c.transform._42), F(c.transform._43), F(c.velocity.x),
                     F(c.velocity.y), F(c.velocity.z), F(c.heading), F(c.turnRate), c.goalIndex, c.finished ? 1 : 0,
                     c.held ? 1 : 0, F(c.finishTime), c.members.size());
        for (std::size_t m = 0; m < c.members.size(); ++m) {
            const CFin& fin = c.members[m];
            std::fprintf(out, "member %zu angle %.9g power %.9g fireCount %u activity %.9g strongWiggle %d\n", m,
                         F(fin.angle), F(fin.power), static_cast<unsigned>(fin.fireCount), F(fin.activity),
                         fin.strongWiggle ? 1 : 0);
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
