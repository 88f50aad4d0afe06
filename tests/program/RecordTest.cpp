// --record: the video holds every drawn frame, its format follows the name,
// and a missing ffmpeg, a failed encoding, a stalled ffmpeg or a killed run is
// told in one line and leaves nothing under the name: no temporary, no ffmpeg.
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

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

const std::string SYSTEM_PATH = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";

// Runs with PATH set to path.
int RunWithPath(ProgramRun& run, const std::string& path, const std::string& arguments)
{
    setenv("PATH", path.c_str(), 1);
    const int status = run.Run(arguments);
    setenv("PATH", SYSTEM_PATH.c_str(), 1);
    return status;
}

// Puts an ffmpeg of the shell script's lines in the run's bin/ and returns a
// PATH that finds it first (and the system's tools after it).
std::string FakeFfmpeg(const ProgramRun& run, const std::string& script)
{
    run.dir.Write("bin/ffmpeg", "#!/bin/sh\n" + script);
    std::filesystem::permissions(run.dir / "bin/ffmpeg", std::filesystem::perms::owner_all);
    return (run.dir / "bin").string() + ":" + SYSTEM_PATH;
}

// The program started in the run's folder without waiting for it, PATH set
// to path, its output in stdout.txt and stderr.txt.
pid_t StartProgram(const ProgramRun& run, const std::string& path, const std::vector<std::string>& arguments)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(run.dir.path.c_str()) != 0)
            _exit(127);
        setenv("PATH", path.c_str(), 1);
        const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv = {const_cast<char*>(SWIMLAB_BINARY), const_cast<char*>("--headless")};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(SWIMLAB_BINARY, argv.data());
        _exit(127);
    }
    return pid;
}

// Waits up to limit for something to hold.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The exit status of the started program, or -1 when it did not exit by
// itself within limit (it is killed then) or was ended by a signal.
int ExitStatusWithin(pid_t pid, std::chrono::milliseconds limit)
{
    int status = 0;
    if (!Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the process has ended (a zombie nobody reaps has ended too).
bool ProcessGone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || text.compare(close, 3, ") Z") == 0;
}

// The first child of parent whose command is named name, 0 while there is none.
pid_t ChildNamed(pid_t parent, const std::string& name)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string number = entry.path().filename().string();
        if (number.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        const std::size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos || text.substr(open + 1, close - open - 1) != name)
            continue;
        char state = 0;
        long ppid = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == parent)
            return static_cast<pid_t>(std::atol(number.c_str()));
    }
    return 0;
}

// The size of the first file in folder whose name ends in ending, -1 when none.
long long SizeOfFileEndingIn(const std::filesystem::path& folder, const std::string& ending)
{
    const std::vector<std::string> names = NamesEndingIn(folder, ending);
    std::error_code code;
    return names.empty() ? -1 : static_cast<long long>(std::filesystem::file_size(folder / names[0], code));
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
    EXPECT_EQ(RunWithPath(run, (run.dir / "empty").string(), "--frames 5 --record run.mp4"), EXIT_OUTPUT_FAILED);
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
    const std::string path = FakeFfmpeg(run, "head -c 1000 >/dev/null\necho 'the encoder says: first' >&2\n"
                                             "echo 'No space left on device' >&2\nexit 1\n");
    run.dir.Write("run.mp4", "the older video");
    EXPECT_EQ(RunWithPath(run, path, "--generations 0 --frames 30 --record run.mp4 --dump-state state.txt"),
              EXIT_OUTPUT_FAILED);
    ExpectOneLine(run, "swimlab: cannot write the recording ");
    EXPECT_NE(run.dir.ReadText("stderr.txt").find("ffmpeg failed: No space left on device"), std::string::npos)
        << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(run.dir.Read("run.mp4"), "the older video");
    EXPECT_TRUE(NamesEndingIn(run.dir.path, ".tmp").empty());
    EXPECT_FALSE(run.dir.Read("state.txt").empty()); // the run went on
}

// A file size limit stands in for a full disk: ffmpeg cannot write the
// video, and the older one stays as it was.
TEST(Record, AFileSizeLimitKeepsTheOlderVideoAndLeavesNoTemporary)
{
    constexpr rlim_t LIMIT_BYTES = 200 * 1024; // far less than 300 lossless frames
    for (const char* name : {"run.mkv", "run.mp4"}) {
        ProgramRun run;
        run.dir.Write(name, "the older video");
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        limited.rlim_cur = LIMIT_BYTES;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const int status = run.Run(std::string("--generations 0 --frames 300 --record ") + name);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_EQ(status, EXIT_OUTPUT_FAILED) << name;
        ExpectOneLine(run, "swimlab: cannot write the recording ");
        EXPECT_NE(run.dir.ReadText("stderr.txt").find("ffmpeg failed: "), std::string::npos);
        EXPECT_EQ(run.dir.Read(name), "the older video");
        EXPECT_TRUE(NamesEndingIn(run.dir.path, ".tmp").empty()) << name;
    }
}

// ffmpeg's exit status 0 alone is not a video: what it wrote must begin as
// the format's files do, and it must have taken every frame.
TEST(Record, AnFfmpegThatExitsWellWithoutAVideoIsAFailure)
{
    // The output is ffmpeg's last argument.
    const std::string OUTPUT = "for a; do out=$a; done\n";
    struct Case {
        const char* file;
        std::string script;
        const char* reason;
    };
    const Case cases[] = {
        {"run.mp4", OUTPUT + "cat >/dev/null\nprintf 'not a video at all' >\"$out\"\n", "wrote no mp4 video"},
        {"run.webm", OUTPUT + "cat >/dev/null\nprintf 'not a video at all' >\"$out\"\n", "wrote no webm video"},
        {"run.gif", OUTPUT + "cat >/dev/null\nprintf 'not a video at all' >\"$out\"\n", "wrote no gif video"},
        {"run.mkv", OUTPUT + "cat >/dev/null\nprintf 'not a video at all' >\"$out\"\n", "wrote no mkv video"},
        // Another container's signature, or one a byte short.
        {"run.mp4", OUTPUT + "cat >/dev/null\nprintf 'GIF89a and more' >\"$out\"\n", "wrote no mp4 video"},
        {"run.gif", OUTPUT + "cat >/dev/null\nprintf 'GIF' >\"$out\"\n", "wrote no gif video"},
        {"run.mkv", OUTPUT + "cat >/dev/null\n", "wrote no mkv video"}, // left empty
        {"run.mp4", OUTPUT + "cat >/dev/null\nrm -f \"$out\"\n", "wrote no mp4 video"},
        // A good beginning, but the frames stopped being read after the first bytes.
        {"run.gif", OUTPUT + "head -c 1000 >/dev/null\nprintf 'GIF89a' >\"$out\"\n", "ffmpeg took no more frames"},
    };
    for (const Case& c : cases) {
        ProgramRun run;
        const std::string path = FakeFfmpeg(run, c.script);
        run.dir.Write(c.file, "the older video");
        EXPECT_EQ(RunWithPath(run, path, std::string("--generations 0 --frames 30 --record ") + c.file),
                  EXIT_OUTPUT_FAILED)
            << c.script;
        ExpectOneLine(run, "swimlab: cannot write the recording ");
        EXPECT_NE(run.dir.ReadText("stderr.txt").find(c.reason), std::string::npos) << run.dir.ReadText("stderr.txt");
        EXPECT_EQ(run.dir.Read(c.file), "the older video") << c.script;
        EXPECT_TRUE(NamesEndingIn(run.dir.path, ".tmp").empty()) << c.script;
    }
}

struct Stall {
    const char* name;
    const char* script; // writes ffmpeg.pid and, once it has stalled, stalled
    const char* frames;
    int status; // the program's exit status after the SIGTERM
};

void PrintTo(const Stall& c, std::ostream* out) { *out << c.name; }

class StalledFfmpeg : public testing::TestWithParam<Stall> {};

// An ffmpeg that stops reading, or never ends once its input has, holds the
// program no longer than a short grace after the first SIGTERM: it is killed,
// the recording fails in one line and the older video stays.
TEST_P(StalledFfmpeg, IsKilledSoonAfterTheFirstStopSignal)
{
    const Stall& c = GetParam();
    ProgramRun run;
    const std::string path = FakeFfmpeg(run, c.script);
    run.dir.Write("run.mp4", "the older video");
    const pid_t pid = StartProgram(run, path, {"--generations", "0", "--frames", c.frames, "--record", "run.mp4"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(run.dir / "stalled"); })) << "ffmpeg never ran";
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the program is stuck on it by now
    kill(pid, SIGTERM);
    constexpr std::chrono::seconds LIMIT{10}; // the grace and far more
    EXPECT_EQ(ExitStatusWithin(pid, LIMIT), c.status) << run.dir.ReadText("stderr.txt");
    ExpectOneLine(run, "swimlab: cannot write the recording ");
    EXPECT_NE(run.dir.ReadText("stderr.txt").find("after the stop was asked"), std::string::npos)
        << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(run.dir.Read("run.mp4"), "the older video");
    EXPECT_TRUE(NamesEndingIn(run.dir.path, ".tmp").empty());
    const pid_t ffmpeg = static_cast<pid_t>(std::atol(run.dir.Read("ffmpeg.pid").c_str()));
    ASSERT_GT(ffmpeg, 0);
    EXPECT_TRUE(ProcessGone(ffmpeg));
}

INSTANTIATE_TEST_SUITE_P(
    Record, StalledFfmpeg,
    testing::Values(
        // 100 bytes of a 1.9 MB frame: the pipe fills and the writes wait.
        Stall{"WhileReading", "echo $$ >ffmpeg.pid\nhead -c 100 >/dev/null\ntouch stalled\nexec sleep 60\n", "100000000",
              128 + SIGTERM},
        // The run ends by itself; the program waits for ffmpeg to end.
        Stall{"AfterItsInputEnded", "echo $$ >ffmpeg.pid\ncat >/dev/null\ntouch stalled\nexec sleep 60\n", "5",
              EXIT_OUTPUT_FAILED}),
    [](const testing::TestParamInfo<Stall>& info) { return std::string(info.param.name); });

// An ffmpeg that is still at work when the stop comes (using the processor
// to finish the file) is waited for however long it takes: the video of the
// frames so far is written whole.
TEST(Record, AnFfmpegStillAtWorkAfterTheStopFinishesTheVideo)
{
    ProgramRun run;
    const std::string path =
        FakeFfmpeg(run, "for a; do out=$a; done\nhead -c 1 >/dev/null\ntouch reading\ncat >/dev/null\ntouch finishing\n"
                        "while [ ! -e release ]; do :; done\nprintf 'GIF89a, the video' >\"$out\"\n");
    const pid_t pid = StartProgram(run, path, {"--generations", "0", "--frames", "100000000", "--record", "run.gif"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(run.dir / "reading"); })); // a frame came
    kill(pid, SIGTERM);
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(run.dir / "finishing"); }));
    constexpr std::chrono::milliseconds PAST_THE_GRACE{3000}; // the grace for a stalled ffmpeg is 2 s
    std::this_thread::sleep_for(PAST_THE_GRACE);
    run.dir.Write("release", "");
    EXPECT_EQ(ExitStatusWithin(pid, std::chrono::seconds(10)), 128 + SIGTERM) << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(run.dir.ReadText("stderr.txt"), "");
    EXPECT_EQ(run.dir.Read("run.gif"), "GIF89a, the video");
    EXPECT_TRUE(NamesEndingIn(run.dir.path, ".tmp").empty());
}

struct Kill {
    const char* name;
    bool realFfmpeg;
    long long temporaryBytes; // how much of the video is written before the kill
};

void PrintTo(const Kill& c, std::ostream* out) { *out << c.name; }

class KilledRecording : public testing::TestWithParam<Kill> {};

// kill -9 of a recording run: ffmpeg ends with it, and the temporary it
// leaves is removed by the next recording into that folder, which keeps the
// temporaries of a run still alive and files that are no video's.
TEST_P(KilledRecording, LeavesNoFfmpegAndTheNextRecordingRemovesItsTemporary)
{
    const Kill& c = GetParam();
    ProgramRun run;
    // A fake that never reads: only its death with the program ends it.
    const std::string path = c.realFfmpeg ? SYSTEM_PATH : FakeFfmpeg(run, "exec sleep 60\n");
    const pid_t pid = StartProgram(run, path, {"--generations", "0", "--frames", "100000000", "--record", "run.mp4"});
    ASSERT_GT(pid, 0);
    pid_t ffmpeg = 0;
    const bool running = Eventually([&] {
        ffmpeg = ffmpeg != 0 ? ffmpeg : ChildNamed(pid, c.realFfmpeg ? "ffmpeg" : "sleep");
        return ffmpeg != 0 && SizeOfFileEndingIn(run.dir.path, ".tmp") >= c.temporaryBytes;
    });
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(running) << "ffmpeg never started writing";
    EXPECT_TRUE(Eventually([&] { return ProcessGone(ffmpeg); }, std::chrono::seconds(5))) << "ffmpeg outlived the program";
    ASSERT_EQ(NamesEndingIn(run.dir.path, ".tmp").size(), 1u);

    // A dead process's ID, and one that lives (this test's).
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, &status, 0);
    const std::string live = "other.mp4." + std::to_string(getpid()) + "-0123456789abcdef.tmp";
    const std::string noVideo = "notes.txt." + std::to_string(dead) + "-0123456789abcdef.tmp";
    for (const std::string& name : {live, noVideo})
        run.dir.Write(name, "kept");
    const std::string deadVideo = "older.gif." + std::to_string(dead) + "-fedcba9876543210.tmp";
    run.dir.Write(deadVideo, "stale");

    ASSERT_EQ(run.Run("--generations 0 --frames 2 --record next.mkv"), 0)
        << run.dir.ReadText("stderr.txt");
    std::vector<std::string> left = NamesEndingIn(run.dir.path, ".tmp");
    std::sort(left.begin(), left.end());
    std::vector<std::string> kept = {live, noVideo};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left, kept);
}

INSTANTIATE_TEST_SUITE_P(Record, KilledRecording,
                         testing::Values(Kill{"AsFfmpegStarts", true, 0}, Kill{"WellIn", true, 1024 * 1024},
                                         Kill{"WithAnFfmpegThatNeverReads", false, 0}),
                         [](const testing::TestParamInfo<Kill>& info) { return std::string(info.param.name); });

// At an odd width or height the 4:2:0 videos (.mp4, .webm) get one black
// column or row on the right or at the bottom; .gif and .mkv keep the size.
TEST(Record, AnOddSizeIsPaddedOnlyWhereTheChromaNeedsIt)
{
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{801, 600}, Size{800, 601}, Size{801, 601}}) {
        const std::string exact = std::to_string(size.width) + "," + std::to_string(size.height);
        const std::string even = std::to_string(size.width + size.width % 2) + "," +
                                 std::to_string(size.height + size.height % 2);
        for (const auto& [file, expected] : {std::pair<std::string, std::string>{"run.mp4", "h264," + even},
                                             {"run.webm", "vp9," + even},
                                             {"run.gif", "gif," + exact},
                                             {"run.mkv", "ffv1," + exact}}) {
            ProgramRun run;
            run.dir.Write("main.INI", "[Screen]\nWidth=" + std::to_string(size.width) +
                                          "\nHeight=" + std::to_string(size.height) + "\n");
            ASSERT_EQ(run.Run("--generations 0 --frames 2 --record " + file), 0) << run.dir.ReadText("stderr.txt");
            const std::string probe = Probe(run.dir / file);
            EXPECT_EQ(probe.substr(0, probe.find(',', probe.find(',', probe.find(',') + 1) + 1)), expected)
                << file << " at " << exact;
        }
    }
    // The picture sits at the top left, whole: lossless, every pixel of the
    // screenshot; in H.264 nearer to them there than one pixel off either way,
    // and the padding black.
    ProgramRun run;
    run.dir.Write("main.INI", "[Screen]\nWidth=801\nHeight=601\n");
    ASSERT_EQ(run.Run("--generations 0 --frames 2 --record run.mkv --screenshot shot.png"), 0);
    ASSERT_EQ(run.Run("--generations 0 --frames 2 --record run.mp4"), 0);
    const std::string shot = Rgb(run.dir / "shot.png");
    ASSERT_EQ(shot.size(), 801u * 601u * 3u);
    EXPECT_TRUE(Rgb(run.dir / "run.mkv", "select=eq(n\\,1)") == shot) << "the lossless frame is not the screenshot";
    const auto difference = [&](const char* x, const char* y) {
        const std::string video = Rgb(run.dir / "run.mp4", std::string("select=eq(n\\,1),format=rgb24,crop=800:600:") +
                                                               x + ":" + y);
        const std::string picture = Rgb(run.dir / "shot.png", "crop=800:600:0:0");
        EXPECT_EQ(video.size(), picture.size());
        long long sum = 0;
        for (std::size_t i = 0; i < std::min(video.size(), picture.size()); ++i)
            sum += std::abs(static_cast<unsigned char>(video[i]) - static_cast<unsigned char>(picture[i]));
        return sum;
    };
    const long long inPlace = difference("0", "0");
    EXPECT_LT(2 * inPlace, difference("1", "0"));
    EXPECT_LT(2 * inPlace, difference("0", "1"));
    constexpr int BLACK_ENOUGH = 16; // of 255: black after the round trip through 4:2:0
    for (const char* padding :
         {"select=eq(n\\,1),format=rgb24,crop=1:602:801:0", "select=eq(n\\,1),format=rgb24,crop=802:1:0:601"}) {
        const std::string pixels = Rgb(run.dir / "run.mp4", padding);
        ASSERT_FALSE(pixels.empty()) << padding;
        for (const char value : pixels)
            ASSERT_LE(static_cast<unsigned char>(value), BLACK_ENOUGH) << padding;
    }
}

#endif

} // namespace
