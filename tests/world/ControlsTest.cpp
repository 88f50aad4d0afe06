// The controls table and what reads it: the world's controls, the names
// input scripts use, the overlay's help line, --help and docs/controls.md.
#include "platform/ControlKeys.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandaloneWorld.h"
#include "world/Controls.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

// A table cell: characters that are markup are escaped.
std::string MarkdownCell(const char* text)
{
    std::string cell;
    for (const char* c = text; *c; ++c) {
        if (*c == '<' || *c == '>' || *c == '|')
            cell += '\\';
        cell += *c;
    }
    return cell;
}

std::string ControlsDocKeysTable()
{
    std::string table = "| key | code | when | what it does |\n|---|---|---|---|\n";
    for (const ControlKey& key : CONTROL_KEYS)
        table += "| " + MarkdownCell(key.name) + " | " + std::to_string(key.code) + " | " +
                 ControlPhaseName(key.phase) + " | " + MarkdownCell(key.help) + " |\n";
    return table;
}

TEST(Controls, TheControlsDocumentListsEveryKeyOfTheTable)
{
    std::ifstream file(std::filesystem::path(SWIMLAB_SOURCE_DIR) / "docs" / "controls.md");
    const std::string document((std::istreambuf_iterator<char>(file)), {});
    const std::string expected = ControlsDocKeysTable();
    const std::size_t begin = document.find(expected.substr(0, expected.find('\n') + 1));
    ASSERT_NE(begin, std::string::npos) << "docs/controls.md has no keys table; it should be\n" << expected;
    const std::size_t end = document.find("\n\n", begin);
    EXPECT_EQ(document.substr(begin, end == std::string::npos ? std::string::npos : end + 1 - begin), expected)
        << "the keys table of docs/controls.md should be\n" << expected;
}

TEST(Controls, EveryKeyHasItsOwnCodeAndNameAndIsOfferedOnlyWhenItWorks)
{
    std::set<int> codes;
    std::set<std::string> names;
    std::set<Control> controls;
    for (const ControlKey& key : CONTROL_KEYS) {
        EXPECT_TRUE(codes.insert(key.code).second) << key.name << ": a code of two rows";
        std::string lower = ControlKeyScriptName(key);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(names.insert(lower).second) << key.name << ": a script name of two rows";
        EXPECT_EQ(FindControlKey(ControlKeyScriptName(key)), &key) << key.name;
        controls.insert(key.control);
        EXPECT_FALSE(key.phase == ControlPhase::PLAY && key.breedingHint) << key.name;
        EXPECT_FALSE(key.phase == ControlPhase::BREEDING && key.playHint) << key.name;
        EXPECT_NE(*key.help, '\0') << key.name;
    }
    EXPECT_EQ(controls.size(), CONTROL_COUNT) << "every control has a key";
    EXPECT_EQ(FindControlKey("pgup"), nullptr);
    EXPECT_EQ(FindControlKey(""), nullptr);
    EXPECT_EQ(FindControlKey("Ctrl"), nullptr);
}

TEST(Controls, TheOverlayOffersTheKeysOfTheCurrentPhase)
{
    EXPECT_EQ(ControlHintLine(false), "F1 overlay  Home reset view  Space pause  PgUp/PgDn draw less/more  Esc play now");
    EXPECT_EQ(ControlHintLine(true),
              "F1 overlay  Home reset view  Space pause  Esc reset positions  Ctrl+click goal  P pace");
}

TEST(Controls, HelpListsEveryKeyWithItsCodeAndWhenItWorks)
{
    ProgramRun run;
    ASSERT_EQ(RunProgramIn(run.dir.path, "--help >stdout.txt 2>stderr.txt"), 0);
    const std::string help = run.dir.ReadText("stdout.txt");
    for (const ControlKey& key : CONTROL_KEYS) {
        const std::size_t line = help.find("\n  " + std::string(key.name) + " ");
        ASSERT_NE(line, std::string::npos) << key.name << "\n" << help;
        const std::string text = help.substr(line + 1, help.find('\n', line + 1) - line - 1);
        EXPECT_NE(text.find(std::string(" ").append(std::to_string(key.code)).append(" ")), std::string::npos) << text;
        EXPECT_NE(text.find(ControlPhaseName(key.phase)), std::string::npos) << text;
        EXPECT_NE(text.find(key.help), std::string::npos) << text;
    }
}

class ControlsRead : public testing::Test {
protected:
    void SetUp() override { engine = std::make_unique<StandaloneWorld>(); }
    void TearDown() override { engine.reset(); }

    KeyControls Turn(const std::function<void(InputFeed&)>& change = {})
    {
        if (change)
            change(GetInputFeed());
        engine->input->UpdateAll();
        return ReadKeyControls();
    }

    std::unique_ptr<StandaloneWorld> engine;
};

// Each key asks for its control alone: once when it goes down, or on every
// turn while held.
TEST_F(ControlsRead, EachKeyAsksForItsControlOnceOrWhileHeld)
{
    for (const ControlKey& key : CONTROL_KEYS) {
        const KeyControls down = Turn([&](InputFeed& f) { f.keys[key.code] = 1; });
        const KeyControls held = Turn();
        Turn([&](InputFeed& f) { f.keys[key.code] = 0; });
        for (std::size_t c = 0; c < CONTROL_COUNT; ++c) {
            const bool its = static_cast<Control>(c) == key.control;
            EXPECT_EQ(down.on[c], its) << key.name << ", control " << c;
            EXPECT_EQ(held.on[c], its && key.whileHeld) << key.name << ", control " << c;
        }
        EXPECT_EQ(Turn().on, KeyControls{}.on) << key.name << " released";
    }
}

// Right Ctrl with a click sets the goal in play and holds the view, as left
// Ctrl does.
TEST_F(ControlsRead, RightCtrlPlacesTheGoalAndHoldsTheViewAsLeftCtrlDoes)
{
    CWorld& world = *engine->world;
    world.playMode = 1;
    auto step = [&](const std::function<void(InputFeed&)>& change) {
        change(GetInputFeed());
        engine->input->UpdateAll();
        world.Step();
    };
    step([](InputFeed& f) {
        f.cursorX = 600;
        f.cursorY = 150;
        f.keys[DIK_RCONTROL] = 1;
    });
    step([](InputFeed& f) { FeedButton(f, 0, true); });
    step([](InputFeed& f) {
        FeedButton(f, 0, false);
        f.motionX += 100;
        f.cursorX = 700;
        f.wheel += 240;
    });
    ASSERT_EQ(world.goals.size(), 1u);
    EXPECT_NEAR(world.goals[0].x, 0.25f, 2e-3f);
    EXPECT_NEAR(world.goals[0].y, 0.25f, 2e-3f);
    EXPECT_EQ(world.camera.pan.x, 0.0f) << "no panning while held";
    EXPECT_EQ(world.camera.zoom, 1.0f) << "no zooming while held";
}

} // namespace
