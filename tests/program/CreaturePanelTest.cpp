// The inspector (a selected creature, the view following it, its panel).
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The inspector: Tab selects creature 0 and the view follows it; Home ends
// the selection (and resets the view); the simulation is the one without it.
TEST(CreaturePanel, TheViewFollowsTheSelectedCreatureAndHomeEndsIt)
{
    ProgramRun plain, selected, ended;
    const std::string tab = "24010 key Tab down\n24011 key Tab up\n";
    ASSERT_EQ(plain.Run("--generations 2 --frames 24300 --dump-state state.txt"), 0);
    ASSERT_EQ(selected.Run("--generations 2 --frames 24300 --dump-state state.txt", tab), 0);
    ASSERT_EQ(ended.Run("--generations 2 --frames 24300 --dump-state state.txt", tab + "24100 key Home down\n24101 key Home up\n"), 0);
    const auto creature = selected.Record("creature 0");
    std::istringstream position(creature.at("position"));
    float x = 0.0f, y = 0.0f;
    position >> x >> y;
    std::istringstream pan(selected.Record("camera").at("pan"));
    float px = 0.0f, py = 0.0f;
    pan >> px >> py;
    EXPECT_EQ(px, x); // zoom 1: the pan is the position
    EXPECT_EQ(py, y);
    EXPECT_EQ(ended.Record("camera"), plain.Record("camera"));
    // Everything but the view is as without the inspector.
    for (int c = 0; c < 64; ++c)
        EXPECT_EQ(selected.Record("creature " + std::to_string(c)), plain.Record("creature " + std::to_string(c)));
    EXPECT_EQ(ended.dir.Read("state.txt"), plain.dir.Read("state.txt"));
}

} // namespace
