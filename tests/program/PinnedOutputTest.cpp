// What whole headless runs show and print, pinned: the pixels of frames that
// exercise the world drawing, and the complete progress output of the
// unattended phase. A deliberate change of either is recorded with
// scripts/update-pinned.sh (see tests/pinned/README.md), never by hand.
#include "tests/support/Hash.h"
#include "tests/support/Picture.h"
#include "tests/support/Pinned.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Sha256.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>

namespace {

// SHA-256 of "WxH" and then every pixel as red, green, blue and 255, row by
// row from the top, so the digest can be recomputed from the PNG alone.
std::string PixelDigest(const Picture& picture)
{
    Sha256 digest;
    digest.Add(std::to_string(picture.width) + "x" + std::to_string(picture.height));
    for (const std::uint32_t rgb : picture.rgb) {
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                       static_cast<std::uint8_t>(rgb), 0xFF};
        digest.Add(bytes, sizeof bytes);
    }
    return digest.HexDigest();
}

TEST(PinnedOutput, TheDigestIsSha256)
{
    Sha256 abc;
    abc.Add(std::string("abc"));
    EXPECT_EQ(abc.HexDigest(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha256 twoBlocks;
    twoBlocks.Add(std::string("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"));
    EXPECT_EQ(twoBlocks.HexDigest(), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

struct PinnedFrame {
    const char* name;
    long turns;
    const char* script;
};

// Play from turn 1: creature 0 is picked up at the centre and carried, so it
// is held and the hover text shows its energy and weight; a Ctrl + click puts
// the goal (with its label) where it is; the wheel and a left drag move the
// camera on the way.
constexpr const char* PLAY_SCRIPT = "1 key 1 down\n"
                                    "2 key 1 up\n"
                                    "2 cursor 400 300\n"
                                    "4 button 1 down\n"
                                    "6 cursor 300 200\n"
                                    "10 key 29 down\n"
                                    "11 button 0 down\n"
                                    "12 button 0 up\n"
                                    "13 key 29 up\n"
                                    "20 wheel 240\n"
                                    "30 button 0 down\n"
                                    "32 cursor 350 260\n"
                                    "40 button 0 up\n";

const PinnedFrame PINNED_FRAMES[] = {
    {"turn-60", 60, ""},       // the first drawn step of breeding
    {"turn-11940", 11940, ""}, // two rows of finishers in the hall, none of them in the tank
    {"play-held-hover", 150, PLAY_SCRIPT},
    {"breeding-end-plus-100", 240100, ""},
    // F1: the statistics overlay with ten generations; Page Up draws less on the way.
    {"overlay-turn-120000", 120000, "1 key 59 down\n1 key 201 down\n"},
};

class PinnedFrames : public testing::TestWithParam<PinnedFrame> {};

TEST_P(PinnedFrames, ThePixelsAreThePinnedOnes)
{
    const PinnedFrame& frame = GetParam();
    ProgramRun run;
    ASSERT_EQ(run.Run("--frames " + std::to_string(frame.turns) + " --screenshot shot.png", frame.script), 0);
    const Picture shot((run.dir / "shot.png").string());
    ASSERT_TRUE(shot.Loaded());
    const std::string digest = PixelDigest(shot);
    const std::filesystem::path pinnedFile = PINNED_FOLDER / (std::string("frame-") + frame.name + ".sha256");
    if (UpdatingPinned()) {
        WritePinnedFile(pinnedFile, digest + "\n");
        std::printf("pinned %s: %s\n", pinnedFile.string().c_str(), digest.c_str());
        return;
    }
    std::string pinned = ReadPinnedFile(pinnedFile);
    pinned = pinned.substr(0, pinned.find('\n'));
    if (pinned != digest) {
        const std::filesystem::path kept =
            std::filesystem::current_path() / (std::string("changed-frame-") + frame.name + ".png");
        std::filesystem::copy_file(run.dir / "shot.png", kept, std::filesystem::copy_options::overwrite_existing);
        ADD_FAILURE() << "frame " << frame.name << " (turn " << frame.turns << ") changed: its pixels hash to " << digest
                      << ", pinned " << (pinned.empty() ? "nothing (" + pinnedFile.string() + " is missing)" : pinned)
                      << "; the frame is in " << kept.string();
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, PinnedFrames, testing::ValuesIn(PINNED_FRAMES),
                         [](const testing::TestParamInfo<PinnedFrame>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// Every line of the default run, so a generation without finishers or a
// wrong best time cannot hide between the substrings other tests look for.
TEST(PinnedOutput, TheHeadlessRunPrintsThePinnedProgress)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--frames 240000"), 0);
    const std::string printed = run.dir.ReadText("stdout.txt"); // text: CRLF on Windows
    const std::filesystem::path pinnedFile = PINNED_FOLDER / "headless-stdout.txt";
    if (UpdatingPinned()) {
        WritePinnedFile(pinnedFile, printed);
        std::printf("pinned %s\n", pinnedFile.string().c_str());
        return;
    }
    EXPECT_EQ(printed, ReadPinnedFile(pinnedFile)) << "the progress output of --headless --frames 240000 changed";
}

// Without --frames the default run ends where play begins, which is where
// the pinned run ends, and says so in one line more.
TEST(PinnedOutput, TheHeadlessRunWithoutFramesEndsWhenPlayBegins)
{
    ProgramRun run;
    ASSERT_EQ(run.Run(""), 0);
    EXPECT_EQ(run.dir.ReadText("stdout.txt"),
              ReadPinnedFile(PINNED_FOLDER / "headless-stdout.txt") +
                  "headless run ended after turn 240000, when play began (--frames N runs on)\n");
}

// The state right after the first generation was bred. Any change of the
// simulation's behaviour, draw by draw or float by float, changes its hash.
TEST(PinnedOutput, TheFirstGenerationBreedsThePinnedPopulation)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--frames 12000 --dump-state state.txt"), 0);
    const std::string dump = run.dir.Read("state.txt");
    EXPECT_EQ(run.Record("world").at("generation"), "1");
    const std::uint64_t hash = Fnv1a(dump);
    if (UpdatingPinned()) {
        char text[32];
        std::snprintf(text, sizeof text, "%016" PRIx64 "\n", hash);
        WritePinnedFile(PINNED_FOLDER / PINNED_POPULATION_FILE, text);
        std::printf("pinned %s: %s", PINNED_POPULATION_FILE, text);
        return;
    }
    EXPECT_EQ(hash, PinnedPopulationHash()) << dump.substr(0, 400);
}

} // namespace
