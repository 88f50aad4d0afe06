// --record: the video holds every drawn frame, its format follows the name,
// and a missing ffmpeg or a failed encoding is told in one line and leaves
// nothing under the name.
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int EXIT_OUTPUT_FAILED = 1;
constexpr int EXIT_BAD_COMMAND_LINE = 2;

// The files in the folder whose names end in ending.
std::vector<std::string> NamesEndingIn(const std::filesystem::path& folder, const std::string& ending)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            names.push_back(name);
    }
    return names;
}

// Exactly one line on stderr, beginning with begin.
void ExpectOneLine(const ProgramRun& run, const std::string& begin)
{
    const std::string error = run.dir.ReadText("stderr.txt");
    EXPECT_EQ(error.rfind(begin, 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

TEST(Record, BadCommandLinesAreRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {"--record out.avi", "swimlab: --record needs a .mp4, .webm, .gif or .mkv name: out.avi"},
        {"--record out.mp4 --record-fps 0", "swimlab: bad value for --record-fps: 0 (1 ... 1000)"},
        {"--record out.mp4 --record-fps 1001", "swimlab: bad value for --record-fps: 1001 (1 ... 1000)"},
        {"--record out.mp4 --record-fps 2.5", "swimlab: bad value for --record-fps: 2.5 (1 ... 1000)"},
        {"--record-fps 30", "swimlab: --record-fps needs --record"},
        {"--record same.mkv --dump-state same.mkv", "swimlab: --record names the file of --dump-state"},
    };
    for (const auto& [arguments, expected] : cases) {
        ProgramRun run;
        EXPECT_EQ(run.Run(std::string("--frames 1 ") + arguments), EXIT_BAD_COMMAND_LINE) << arguments;
        EXPECT_EQ(run.dir.ReadText("stderr.txt").rfind(expected, 0), 0u) << run.dir.ReadText("stderr.txt");
        EXPECT_TRUE(NamesEndingIn(run.dir.path, ".mp4").empty()) << arguments;
    }
}

#ifdef _WIN32

TEST(Record, IsRefusedInOneLineWhereNoProgramCanBeRun)
{
    ProgramRun run;
    EXPECT_EQ(run.Run("--frames 1 --record out.mp4"), EXIT_OUTPUT_FAILED);
    ExpectOneLine(run, "swimlab: cannot record ");
    EXPECT_TRUE(NamesEndingIn(run.dir.path, ".mp4").empty());
    EXPECT_TRUE(NamesEndingIn(run.dir.path, ".tmp").empty());
}

#else

// What a command prints on stdout.
std::string Output(const std::string& command)
{
    std::string text;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, got);
        pclose(pipe);
    }
    return text;
}

// ffprobe's view of the video's stream: "codec,width,height,frame rate,frames".
std::string Probe(const std::filesystem::path& video)
{
    return Output("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                  "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of csv=p=0 '" +
                  video.string() + "'");
}

// A picture or one frame of a video as RGB bytes, decoded by ffmpeg.
std::string Rgb(const std::filesystem::path& file, const std::string& filter = "null")
{
    return Output("ffmpeg -v error -i '" + file.string() + "' -vf '" + filter +
                  "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
}

// Runs with PATH holding only folder, so the ffmpeg found is folder's or none.
int RunWithPath(ProgramRun& run, const std::filesystem::path& folder, const std::string& arguments)
{
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", folder.c_str(), 1);
    const int status = run.Run(arguments);
    setenv("PATH", saved.c_str(), 1);
    return status;
}

// 300 turns of play draw 300 frames (play draws every step); the lossless
// video holds them all, the last one the screenshot's pixels.
TEST(Record, ALosslessRecordingHoldsEveryDrawnFrameAndEndsOnTheScreenshot)
{
    ProgramRun run;
    ASSERT_EQ(run.Run("--generations 0 --frames 300 --record run.mkv --screenshot shot.png"), 0)
        << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(Probe(run.dir / "run.mkv"), "ffv1,800,600,60/1,300\n");
    const std::string last = Rgb(run.dir / "run.mkv", "select=eq(n\\,299)");
    ASSERT_EQ(last.size(), 800u * 600u * 3u);
    EXPECT_TRUE(last == Rgb(run.dir / "shot.png")) << "the last frame is not the screenshot";
    EXPECT_TRUE(NamesEndingIn(run.dir.path, ".tmp").empty());
}

TEST(Record, TheNameChoosesTheFormatAndTheFrameRateIsGiven)
{
    struct Case {
        const char* file;
        const char* more;     // further options
        const char* expected; // codec, size, frame rate, frames
    };
    const Case cases[] = {
        {"run.mp4", "", "h264,800,600,60/1,12\n"},
        {"run.webm", "--record-fps 25", "vp9,800,600,25/1,12\n"},
        {"run.gif", "--record-fps 50", "gif,800,600,50/1,12\n"},
        {"RUN.MP4", "", "h264,800,600,60/1,12\n"},
    };
    for (const Case& c : cases) {
        ProgramRun run;
        ASSERT_EQ(run.Run(std::string("--generations 0 --frames 12 --record ") + c.file + " " + c.more), 0)
            << run.dir.ReadText("stderr.txt");
        EXPECT_EQ(Probe(run.dir / c.file), c.expected) << c.file;
    }
    // The H.264 video is one every browser plays: 4:2:0 chroma.
    ProgramRun run;
    ASSERT_EQ(run.Run("--generations 0 --frames 2 --record run.mp4"), 0);
    EXPECT_EQ(Output("ffprobe -v error -show_entries stream=pix_fmt -of csv=p=0 '" + (run.dir / "run.mp4").string() +
                     "'"),
              "yuv420p\n");
}

// A breeding run draws a frame every render-frequency steps only; the
// recording keeps each drawn one, and the run is the same run.
TEST(Record, ABreedingRunRecordsItsDrawnFramesAndBreedsTheSamePopulation)
{
    ProgramRun plain, recorded;
    ASSERT_EQ(plain.Run("--frames 400 --dump-state state.txt"), 0);
    ASSERT_EQ(recorded.Run("--frames 400 --dump-state state.txt --record run.mkv"), 0);
    EXPECT_EQ(plain.dir.Read("state.txt"), recorded.dir.Read("state.txt"));
    EXPECT_EQ(plain.dir.Read("stdout.txt"), recorded.dir.Read("stdout.txt"));
    const std::string probe = Probe(recorded.dir / "run.mkv");
    const long long frames = std::atoll(probe.substr(probe.rfind(',') + 1).c_str());
    EXPECT_GT(frames, 0) << probe;
    EXPECT_LT(frames, 400) << probe;
}

TEST(Record, WithoutFfmpegTheRunStopsInOneLineAndLeavesNothing)
{
    ProgramRun run;
    std::filesystem::create_directory(run.dir / "empty");
    EXPECT_EQ(RunWithPath(run, run.dir / "empty", "--frames 5 --record run.mp4"), EXIT_OUTPUT_FAILED);
    ExpectOneLine(run, "swimlab: cannot record ");
    EXPECT_NE(run.dir.ReadText("stderr.txt").find("cannot run ffmpeg"), std::string::npos);
    EXPECT_TRUE(NamesEndingIn(run.dir.path, ".mp4").empty());
    EXPECT_TRUE(NamesEndingIn(run.dir.path, ".tmp").empty());
}

TEST(Record, IntoAMissingFolderTheRunStopsInOneLine)
{
    ProgramRun run;
    EXPECT_EQ(run.Run("--frames 5 --record missing/run.mp4"), EXIT_OUTPUT_FAILED);
    ExpectOneLine(run, "swimlab: cannot record ");
    EXPECT_FALSE(std::filesystem::exists(run.dir / "missing"));
}

TEST(Record, ARunThatPresentsNoFrameWritesNoVideo)
{
    ProgramRun run;
    EXPECT_EQ(run.Run("--frames 0 --record run.gif"), EXIT_OUTPUT_FAILED);
    ExpectOneLine(run, "swimlab: cannot write the recording ");
    EXPECT_NE(run.dir.ReadText("stderr.txt").find("no frame was presented"), std::string::npos);
    EXPECT_TRUE(NamesEndingIn(run.dir.path, ".gif").empty());
    EXPECT_TRUE(NamesEndingIn(run.dir.path, ".tmp").empty());
}

// An encoder that fails part-way (a full disk): the run goes on to its end,
// tells why in one line, exits with 1, and the older video stays as it was.
TEST(Record, AFailedEncodingKeepsTheOlderVideoAndLeavesNoTemporary)
{
    ProgramRun run;
    run.dir.Write("bin/ffmpeg", "#!/bin/sh\nhead -c 1000 >/dev/null\necho 'the encoder says: first' >&2\n"
                                "echo 'No space left on device' >&2\nexit 1\n");
    std::filesystem::permissions(run.dir / "bin/ffmpeg", std::filesystem::perms::owner_all);
    run.dir.Write("run.mp4", "the older video");
    EXPECT_EQ(RunWithPath(run, run.dir / "bin", "--generations 0 --frames 30 --record run.mp4 --dump-state state.txt"),
              EXIT_OUTPUT_FAILED);
    ExpectOneLine(run, "swimlab: cannot write the recording ");
    EXPECT_NE(run.dir.ReadText("stderr.txt").find("ffmpeg failed: No space left on device"), std::string::npos)
        << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(run.dir.Read("run.mp4"), "the older video");
    EXPECT_TRUE(NamesEndingIn(run.dir.path, ".tmp").empty());
    EXPECT_FALSE(run.dir.Read("state.txt").empty()); // the run went on
}

#endif

} // namespace
