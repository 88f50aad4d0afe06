// Two worlds in one process share nothing: stepped turn by turn in turn, each
// ends in the state its own run of the program ends in.
#include "engine/graphics/Device.h"
#include "tests/support/Hash.h"
#include "tests/support/Pinned.h"
#include "tests/support/ProgramRun.h"
#include "world/StateDump.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr std::uint32_t OTHER_SEED = 7;
constexpr int TURNS = 12000; // the first generation ends on the last

std::string Dump(const CWorld& world, const TempFolder& dir, const std::string& name)
{
    const std::string path = (dir.path / name).string();
    std::string error;
    EXPECT_TRUE(WriteStateDump(world, path.c_str(), error)) << error;
    return dir.Read(name);
}

TEST(TwoWorlds, SteppedInterleavedEachEndsAsItsOwnRun)
{
    // Built without a device: the simulation alone, as the program's turns
    // step it (no input arrives in either).
    ASSERT_EQ(GetD3DDevice(), nullptr);
    auto first = std::make_unique<CWorld>();
    auto second = std::make_unique<CWorld>(OTHER_SEED);
    TempFolder dir;
    std::string halfway[2];
    for (int turn = 1; turn <= TURNS; ++turn) {
        first->Step();
        second->Step();
        if (turn == TURNS / 2) {
            halfway[0] = Dump(*first, dir, "first-halfway.txt");
            halfway[1] = Dump(*second, dir, "second-halfway.txt");
        }
    }
    const std::string end[2] = {Dump(*first, dir, "first.txt"), Dump(*second, dir, "second.txt")};
    EXPECT_EQ(Fnv1a(end[0]), PinnedPopulationHash());

    const std::string seeds[2] = {"", "--seed " + std::to_string(OTHER_SEED) + " "};
    for (int w = 0; w < 2; ++w) {
        SCOPED_TRACE(w == 0 ? "the default seed" : "another seed");
        ProgramRun run;
        ASSERT_EQ(run.Run(seeds[w] + "--frames " + std::to_string(TURNS / 2) + " --dump-state state.txt"), 0);
        EXPECT_EQ(halfway[w], run.dir.Read("state.txt"));
        ASSERT_EQ(run.Run(seeds[w] + "--frames " + std::to_string(TURNS) + " --dump-state state.txt"), 0);
        EXPECT_EQ(end[w], run.dir.Read("state.txt"));
    }
    EXPECT_NE(end[0], end[1]);
}

} // namespace
