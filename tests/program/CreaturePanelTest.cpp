// The inspector (a selected creature, the view following it, its panel).
#include "tests/support/PrintedText.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

// Where the panel prints its text: 0.03 in from its left edge at 0.2, two
// drops of 0.12 below its top at 0.45, at half size, in yellow.
constexpr float PANEL_TEXT_LEFT = 0.2f + 0.03f;
constexpr float PANEL_TEXT_TOP = 0.45f - 2.0f * 0.12f;
constexpr float PANEL_TEXT_SCALE = 0.5f;
constexpr D3DCOLOR PANEL_TEXT_COLOUR = 0xFFFFFF00u;
// The ancestors begin on the seventh line, below the rank's.
constexpr float LINEAGE_LINE = 6.0f;

struct Finish {
    std::size_t index;
    bool finished;
    float time;
};

// The panel of the selected creature says who it is, whom it was bred from
// (first parent first) and, once it finished, its rank: one more than the
// finishers that were faster (a tie is not, nor a creature that has not
// finished, whatever time it holds).
TEST(CreaturePanel, ItSaysTheIdTheParentsInOrderAndTheRankAmongTheFinishers)
{
    const struct {
        const char* name;
        CreatureId id, first, second;
        std::vector<Finish> finishes; // the selected one is creature 5
        const char* text;
        std::vector<AncestorRecord> ancestors = {};
        const char* lineage = "";
    } cases[] = {
        {"bred, swimming", {2, 5}, {1, 3}, {1, 17}, {},
         "id 2.5\nparents: 1.3, 1.17\nsize 1.500  weight 2.250\nenergy 5000\nfins 2  firings 30\n"},
        {"first population", {1, 5}, {}, {}, {},
         "id 1.5\nparents: none known\nsize 1.500  weight 2.250\nenergy 5000\nfins 2  firings 30\n"},
        {"of a save without lineage", {}, {}, {}, {},
         "id unknown\nparents: none known\nsize 1.500  weight 2.250\nenergy 5000\nfins 2  firings 30\n"},
        {"the first to finish", {3, 5}, {2, 40}, {2, 9}, {{5, true, 2500.0f}, {7, false, 100.0f}},
         "id 3.5\nparents: 2.40, 2.9\nsize 1.500  weight 2.250\nenergy 5000\nfins 2  firings 30\n"
         "rank 1  finish time 2500"},
        {"behind two, level with one", {3, 5}, {2, 40}, {2, 9},
         {{5, true, 3000.0f}, {0, true, 1000.0f}, {63, true, 2999.0f}, {1, true, 3000.0f}, {2, true, 4000.0f},
          {3, false, 10.0f}},
         "id 3.5\nparents: 2.40, 2.9\nsize 1.500  weight 2.250\nenergy 5000\nfins 2  firings 30\n"
         "rank 3  finish time 3000"},
        // A finisher of a run with an archive: its first parents' line, the
        // nearest six of it and how many more.
        {"a finisher with nine ancestors", {20, 12}, {19, 3}, {19, 40}, {{5, true, 4567.0f}, {0, true, 1234.0f}},
         "id 20.12\nparents: 19.3, 19.40\nsize 1.500  weight 2.250\nenergy 5000\nfins 2  firings 30\n"
         "rank 2  finish time 4567",
         {{{19, 3}, true, 3901.0f}, {{18, 27}, false, 0.0f}, {{17, 0}, true, 11999.0f}, {{16, 63}, true, 2530.0f},
          {{15, 8}, false, 0.0f}, {{14, 15}, true, 4043.0f}, {{13, 1}, true, 3000.0f}, {{12, 2}, false, 0.0f},
          {{11, 3}, true, 3233.0f}},
         "ancestors (first parents):\n  19.3  finish 3901\n  18.27  unfinished\n  17.0  finish 11999\n"
         "  16.63  finish 2530\n  15.8  unfinished\n  14.15  finish 4043\n  ... 3 more"},
        {"swimming, with one ancestor", {2, 5}, {1, 3}, {1, 17}, {},
         "id 2.5\nparents: 1.3, 1.17\nsize 1.500  weight 2.250\nenergy 5000\nfins 2  firings 30\n",
         {{{1, 3}, true, 3233.0f}}, "ancestors (first parents):\n  1.3  finish 3233"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneWorld engine;
        CWorld& world = *engine.world;
        constexpr std::size_t SELECTED = 5;
        CCreature& creature = world.creatures[SELECTED];
        creature.id = c.id;
        creature.parents[0] = c.first;
        creature.parents[1] = c.second;
        creature.size = 1.5f;
        creature.weight = 2.25f;
        creature.energy = 5000.0f;
        creature.members.resize(2);
        creature.members[0].fireCount = 10;
        creature.members[1].fireCount = 20;
        for (const Finish& f : c.finishes) {
            world.creatures[f.index].finished = f.finished;
            world.creatures[f.index].finishTime = f.time;
        }
        world.ancestorsOf = c.id;
        world.ancestors = c.ancestors;
        world.selectedIndex = static_cast<std::int32_t>(SELECTED);
        const std::vector<std::uint32_t> drawn = ScreenFrame(engine, [&] { world.DrawCreaturePanel(); });
        const std::vector<std::uint32_t> bare = ScreenFrameWithoutGlyphs(engine, [&] { world.DrawCreaturePanel(); });
        ASSERT_NE(drawn, bare) << "the panel printed nothing";
        // Each print of the expected text is whole: it is what the panel must show.
        ASSERT_LE(std::strlen(c.text), static_cast<std::size_t>(TEXT_MAX_CHARACTERS));
        ASSERT_LE(std::strlen(c.lineage), static_cast<std::size_t>(TEXT_MAX_CHARACTERS));
        PrintOver(engine, PANEL_TEXT_LEFT, PANEL_TEXT_TOP, PANEL_TEXT_SCALE, PANEL_TEXT_COLOUR, c.text);
        const float lineHeight = world.hudFont->lineHeight * PANEL_TEXT_SCALE;
        const float lineageTop = PANEL_TEXT_TOP - LINEAGE_LINE * lineHeight;
        const std::vector<std::uint32_t> expected =
            PrintOver(engine, PANEL_TEXT_LEFT, lineageTop, PANEL_TEXT_SCALE, PANEL_TEXT_COLOUR, c.lineage);
        const float height = static_cast<float>(engine.device->BackBufferHeight());
        const RowsDifference d = CompareRows(drawn, expected, engine.device->BackBufferWidth(),
                                             RowBand{0, static_cast<int>(height)});
        const int firstLine = 1 + static_cast<int>((static_cast<float>(d.firstRow) / height - (0.5f - PANEL_TEXT_TOP)) /
                                                   lineHeight);
        EXPECT_EQ(d.pixels, 0) << "from line " << firstLine << " on, the panel does not read\n"
                               << c.text << "\n" << c.lineage;
    }
}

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
