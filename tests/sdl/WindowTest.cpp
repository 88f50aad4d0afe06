// The real program with a window, on a virtual X server: a start that fails
// tells why in a message box, a window whose display is gone ends the run
// with its outputs and status 1, and the pace holds play to its
// steps a second. Needs Xvfb, xwininfo, xdotool and
// xkill (scripts/setup.sh installs them); skipped where they are missing.
// Memory limits also run the program headless, outside a sanitizer build
// (whose shadow memory no such limit leaves room for).
#include "tests/support/Picture.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// Room for the program but not for a 16384 × 16384 back buffer (1 GiB).
constexpr const char* DATA_LIMIT = "ulimit -d 900000 && ";
constexpr const char* HUGE_CLIENT = "[Screen]\nWidth=16384\nHeight=16384\n";
constexpr auto PATIENCE = std::chrono::seconds(20);

bool Installed(const char* tool)
{
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, pipe))
            text += chunk;
        pclose(pipe);
    }
    return text;
}

// A child process of a shell command; killed if still running at the end.
class Child {
public:
    explicit Child(const std::string& command, int stdoutFd = -1)
    {
        pid = fork();
        if (pid == 0) {
            if (stdoutFd >= 0)
                dup2(stdoutFd, 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // Asked to end first, so a server removes its lock and socket.
    ~Child()
    {
        if (pid <= 0 || Ended())
            return;
        kill(pid, SIGTERM);
        for (int i = 0; i < 40 && !Ended(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!Ended()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // True once the process has ended; its status is then in status.
    bool Ended()
    {
        if (!exited && waitpid(pid, &status, WNOHANG) == pid)
            exited = true;
        return exited;
    }

    pid_t pid = -1;
    int status = 0;
    bool exited = false;
};

// A virtual X server on a display number it picks itself.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& screen = "1024x768x24")
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        // exec: the child is the server itself, so killing it ends the server.
        // -noreset: by default the server resets when its last client goes,
        // dropping a client that connects meanwhile (the message box, which
        // connects just after the program's window has gone).
        server = std::make_unique<Child>("exec Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 " + screen, fds[1]);
        close(fds[1]);
        char digits[16] = {};
        const ssize_t got = read(fds[0], digits, sizeof digits - 1);
        close(fds[0]);
        if (got > 0)
            name.assign(":").append(std::to_string(std::atoi(digits)));
    }

    // The ids of the top-level windows with exactly this title.
    std::vector<std::string> FindWindows(const std::string& title) const
    {
        // Lines such as `     0x200002 "Swimlab": ()  282x100+371+222  +371+222`.
        std::istringstream lines(Output("DISPLAY=" + name + " xwininfo -root -children 2>/dev/null"));
        std::vector<std::string> ids;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string id, quoted;
            if (words >> id >> quoted && id.rfind("0x", 0) == 0 && quoted == "\"" + title + "\":")
                ids.push_back(id);
        }
        return ids;
    }
    // The id of a top-level window with exactly this title, or empty.
    std::string FindWindow(const std::string& title) const
    {
        const std::vector<std::string> ids = FindWindows(title);
        return ids.empty() ? std::string() : ids.front();
    }
    void Run(const std::string& command) const { std::system(("DISPLAY=" + name + " " + command).c_str()); }
    // Where a window is on the screen and its size, as xwininfo tells them.
    struct Geometry {
        int x = -1, y = -1, width = 0, height = 0;
    };
    Geometry Place(const std::string& window) const
    {
        std::istringstream lines(Output("DISPLAY=" + name + " xwininfo -id " + window + " 2>/dev/null"));
        Geometry place;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string key;
            std::getline(words, key, ':');
            int value = 0;
            if (!(words >> value))
                continue;
            if (key == "  Absolute upper-left X")
                place.x = value;
            else if (key == "  Absolute upper-left Y")
                place.y = value;
            else if (key == "  Width")
                place.width = value;
            else if (key == "  Height")
                place.height = value;
        }
        return place;
    }

    std::unique_ptr<Child> server;
    std::string name;
};

class Window : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xwininfo", "xdotool", "xkill"})
            if (!Installed(tool))
                GTEST_SKIP() << tool << " is not installed";
        ASSERT_FALSE(display.name.empty()) << "Xvfb gave no display";
    }

    // Starts swimlab with a window in the run's folder. The system's window
    // and graphics libraries leave allocations behind at every exit, so a
    // sanitizer build checks windowed runs for everything but leaks.
    std::unique_ptr<Child> Start(const std::string& prefix, const std::string& arguments)
    {
        return Start(prefix, arguments, display, run.dir);
    }
    std::unique_ptr<Child> Start(const std::string& prefix, const std::string& arguments, const VirtualDisplay& on,
                                 const TempFolder& folder)
    {
        const std::string leaks = SANITIZED ? "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 " : "";
        return std::make_unique<Child>("cd '" + folder.path.string() + "' && " + prefix + leaks + "DISPLAY=" + on.name +
                                       " exec '" SWIMLAB_BINARY "' " + arguments +
                                       " >stdout.txt 2>stderr.txt");
    }

    // Waits until ready() holds (true) or the program has ended (false).
    static bool Await(Child& program, const std::function<bool()>& ready)
    {
        const auto end = std::chrono::steady_clock::now() + PATIENCE;
        while (std::chrono::steady_clock::now() < end) {
            if (ready())
                return true;
            if (program.Ended())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Waits for the program to end; true when it did.
    static bool Finish(Child& program)
    {
        Await(program, [] { return false; });
        return program.Ended();
    }
    // Waits for the message box beside the program's window, which holds the
    // run until the user answers, and answers it.
    void DismissTheMessageBox(Child& program)
    {
        std::vector<std::string> windows;
        ASSERT_TRUE(Await(program, [&] {
            windows = run.dir.ReadText("stderr.txt").empty() ? std::vector<std::string>() : display.FindWindows("Swimlab");
            return windows.size() == 2;
        })) << "no message box; stderr: " << run.dir.ReadText("stderr.txt");
        EXPECT_FALSE(program.Ended()) << "the box waits for the user";
        for (const std::string& window : windows)
            display.Run("xdotool key --window " + window + " Return 2>/dev/null");
    }

    VirtualDisplay display;
    ProgramRun run;
};

TEST_F(Window, AFailedStartShowsItsReasonInAMessageBox)
{
    if (SANITIZED)
        GTEST_SKIP() << "memory limits do not apply to sanitizer builds";
    run.dir.Write("main.INI", HUGE_CLIENT);
    const std::unique_ptr<Child> program = Start(DATA_LIMIT, "--frames 1");
    // The reason goes to stderr first; then the box waits for the user (the
    // program's own window is gone by then, so the title is the box's).
    std::string box;
    ASSERT_TRUE(Await(*program, [&] {
        box = run.dir.ReadText("stderr.txt").empty() ? std::string() : display.FindWindow("Swimlab");
        return !box.empty();
    })) << "no message box; stderr: " << run.dir.ReadText("stderr.txt");
    EXPECT_FALSE(program->Ended()) << "the box waits for the user";
    display.Run("xdotool key --window " + box + " Return 2>/dev/null");
    ASSERT_TRUE(Finish(*program)) << "the program waits on";
    EXPECT_TRUE(WIFEXITED(program->status) && WEXITSTATUS(program->status) == 1) << "status " << program->status;
    EXPECT_EQ(run.dir.ReadText("stderr.txt"), "swimlab: cannot present frames: Out of memory\n");
}

// An F5 save that cannot be written is shown in a box over the window (the
// run waits for it), and the run's exit status says so.
TEST_F(Window, AFailedF5SaveIsShownInAMessageBox)
{
    run.dir.Write("input.txt", "3 key 63 down\n4 key 63 up\n");
    std::filesystem::create_directory(run.dir / "swimlab-3.save"); // no file can replace a folder
    const std::unique_ptr<Child> program = Start("", "--frames 20 --input input.txt");
    ASSERT_NO_FATAL_FAILURE(DismissTheMessageBox(*program));
    ASSERT_TRUE(Finish(*program)) << "the program waits on";
    EXPECT_TRUE(WIFEXITED(program->status) && WEXITSTATUS(program->status) == 1) << program->status;
    const std::string error = run.dir.ReadText("stderr.txt");
    EXPECT_EQ(error.rfind("swimlab: cannot write the save ", 0), 0u) << error;
    EXPECT_NE(error.find("swimlab-3.save: not a regular file\n"), std::string::npos) << error;
}

// Without its data folder the run goes on with blank images and says so in
// a box over the window too.
TEST_F(Window, AMissingDataFolderIsShownInAMessageBox)
{
    std::filesystem::remove(run.dir / "Data");
    const std::unique_ptr<Child> program = Start("", "--frames 5");
    ASSERT_NO_FATAL_FAILURE(DismissTheMessageBox(*program));
    ASSERT_TRUE(Finish(*program)) << "the program waits on";
    EXPECT_TRUE(WIFEXITED(program->status) && WEXITSTATUS(program->status) == 0) << program->status;
    EXPECT_EQ(run.dir.ReadText("stderr.txt"), "swimlab: the data folder was not found: " +
                                                  (run.dir / "Data").string() + " (the images stay blank)\n");
}

// A window whose display connection is gone (xkill has the server close it,
// or the server itself is killed) can be neither seen nor closed: the run
// ends there with one line and status 1, and writes what its planned end
// writes: the screenshot, the state dump and a save that resumes to it,
// beside the statistics of every generation ended.
TEST_F(Window, AWindowWhoseDisplayIsGoneEndsWithOneLineStatusOneAndItsOutputs)
{
    const struct {
        const char* name;
        bool killServer; // else xkill the window
    } cases[] = {{"xkill", false}, {"server killed", true}};
    for (const auto& c : cases) {
        VirtualDisplay screen;
        ASSERT_FALSE(screen.name.empty()) << c.name;
        ProgramRun caseRun;
        const std::unique_ptr<Child> program =
            Start("", "--screenshot shot.png --stats stats.csv --dump-state state.txt --save end.save", screen,
                  caseRun.dir);
        // The first generation's row (after the header) comes at turn 12000: by
        // then every 60th turn has drawn and presented a frame, in the window the
        // program keeps.
        ASSERT_TRUE(Await(*program, [&] {
            const std::string rows = caseRun.dir.ReadText("stats.csv");
            return std::count(rows.begin(), rows.end(), '\n') >= 2;
        })) << c.name << ": no generation ended; stderr: " << caseRun.dir.ReadText("stderr.txt");
        std::string window;
        ASSERT_TRUE(Await(*program, [&] {
            window = screen.FindWindow("Swimlab");
            return !window.empty();
        })) << c.name << ": no window on " << screen.name;
        if (c.killServer)
            kill(screen.server->pid, SIGKILL);
        else
            screen.Run("xkill -id " + window + " >/dev/null");
        ASSERT_TRUE(Finish(*program)) << c.name << ": still running";
        EXPECT_TRUE(WIFEXITED(program->status) && WEXITSTATUS(program->status) == 1)
            << c.name << ": status " << program->status << "; stderr: " << caseRun.dir.ReadText("stderr.txt");
        EXPECT_EQ(caseRun.dir.ReadText("stderr.txt"),
                  "swimlab: the window's display connection was lost: the run ends here\n")
            << c.name;
        EXPECT_TRUE(Picture((caseRun.dir / "shot.png").string()).Loaded()) << c.name;
        const std::string dump = caseRun.dir.ReadText("state.txt");
        EXPECT_NE(dump.find("\nworld "), std::string::npos) << c.name << ": no state dump";
        ASSERT_EQ(caseRun.Run("--load end.save --frames 0 --dump-state resumed.txt"), 0)
            << c.name << ": " << caseRun.dir.ReadText("stderr.txt");
        EXPECT_EQ(caseRun.dir.ReadText("resumed.txt"), dump) << c.name << ": the save is not where the run ended";
        const std::string rows = caseRun.dir.ReadText("stats.csv");
        EXPECT_EQ(rows.substr(rows.size() - 2), "\r\n") << c.name;
    }
}

// A paused window sends the screen only the rows a frame changed; once
// hidden and shown again, it has lost the rest, and is sent the whole frame.
// Grabbed from the screen before and after, the pictures differ at most in
// the rows the blinking goal label changes.
TEST_F(Window, AWindowShownAgainGetsTheWholeFrame)
{
    if (!Installed("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    run.dir.Write("pause.txt", "5 key 57 down\n6 key 57 up\n"); // Space pauses the run at once
    const std::unique_ptr<Child> program = Start("", "--input pause.txt");
    std::string window;
    ASSERT_TRUE(Await(*program, [&] {
        window = display.FindWindow("Swimlab");
        return !window.empty();
    })) << "no window; stderr: " << run.dir.ReadText("stderr.txt");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const VirtualDisplay::Geometry place = display.Place(window);
    auto grab = [&](const std::string& name) {
        display.Run("ffmpeg -loglevel error -y -f x11grab -video_size " + std::to_string(place.width) + "x" +
                    std::to_string(place.height) + " -i " + display.name + "+" + std::to_string(place.x) + "," +
                    std::to_string(place.y) + " -frames:v 1 '" + (run.dir / name).string() + "'");
        return Picture((run.dir / name).string());
    };
    const Picture before = grab("before.png");
    display.Run("xdotool windowunmap --sync " + window + " sleep 0.3 windowmap --sync " + window + " sleep 0.5");
    const Picture after = grab("after.png");
    ASSERT_TRUE(before.Loaded() && after.Loaded() && before.width == after.width && before.height == after.height);
    int rowsDiffering = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x)
            if (before.At(x, y) != after.At(x, y)) {
                ++rowsDiffering;
                break;
            }
    EXPECT_GT(before.width * before.height - before.Count(0, 0, 0, before.width, before.height),
              before.width * before.height / 10)
        << "the paused tank is on the screen";
    EXPECT_LT(rowsDiffering, before.height / 8);
}

// In a window the pace holds play to its steps a second; the pace key
// switches it off, and breeding is never paced. An upper bound is half of
// what a failure would take, so a loaded machine does not matter.
TEST_F(Window, ThePaceHoldsPlayToItsStepsASecondAndThePaceKeySwitchesItOff)
{
    auto seconds = [&](const std::string& arguments, const std::string& script) {
        run.dir.Write("input.txt", script);
        const auto start = std::chrono::steady_clock::now();
        const std::unique_ptr<Child> program = Start("", arguments + " --input input.txt");
        EXPECT_TRUE(Finish(*program)) << arguments << ": still running";
        EXPECT_TRUE(WIFEXITED(program->status) && WEXITSTATUS(program->status) == 0)
            << arguments << ": status " << program->status << "; " << run.dir.ReadText("stderr.txt");
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Play from the first turn, 20 turns a second: the first turn ends at
    // once, each of the next 40 a period later, and the last one closes.
    EXPECT_GE(seconds("--generations 0 --pace 20 --frames 42", "# no input\n"), 2.0);
    // Paced at two a second, 41 turns would take 20 seconds.
    EXPECT_LT(seconds("--generations 0 --pace 2 --frames 41", "3 key P down\n4 key P up\n"), 10.0)
        << "the key switches the pace off";
    EXPECT_LT(seconds("--pace 2 --frames 41", "# no input\n"), 10.0) << "breeding never waits";
}

// The back buffer keeps the configured size whatever the window's: a window
// too large for the screen is made to fit it, a window resized by the user
// shows the frame letterboxed, and a Ctrl + click lands on the back-buffer
// pixel under the cursor (the goal an F5 save holds).
TEST_F(Window, AScaledWindowFitsTheScreenAndMapsClicksToBackBufferPixels)
{
    const struct {
        const char* screen;
        int width, height;             // configured
        int windowWidth, windowHeight; // as made
        int resizedWidth, resizedHeight; // then, by the user; 0 for not
        int clickX, clickY;            // in the window
        float goalX, goalY;            // where the click's back-buffer pixel lies in the tank
    } cases[] = {
        {"1024x768x24", 800, 600, 800, 600, 0, 0, 600, 150, 0.25f, 0.25f}, // as it always was
        {"1024x768x24", 800, 600, 800, 600, 400, 400, 300, 125, 0.25f, 0.25f}, // 400 x 300, bars of 50 above and below
        {"1024x768x24", 800, 600, 800, 600, 1000, 600, 700, 150, 0.25f, 0.25f}, // 800 x 600, bars of 100 left and right
        {"1280x1024x24", 1920, 1080, 1280, 720, 0, 0, 320, 180, -0.25f, 0.25f}, // pixel (480, 270)
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.screen) + " " + std::to_string(c.width) + "x" +
                                 std::to_string(c.height) + " resized " + std::to_string(c.resizedWidth);
        const VirtualDisplay screen(c.screen);
        ASSERT_FALSE(screen.name.empty()) << name;
        ProgramRun caseRun;
        caseRun.dir.Write("main.INI", "[Screen]\nWidth=" + std::to_string(c.width) + "\nHeight=" +
                                          std::to_string(c.height) + "\n");
        const std::unique_ptr<Child> program = Start("", "--generations 0", screen, caseRun.dir);
        std::string window;
        const bool shown = Await(*program, [&] {
            window = screen.FindWindow("Swimlab");
            return !window.empty();
        });
        ASSERT_TRUE(shown) << name << ": no window; stderr: " << caseRun.dir.ReadText("stderr.txt");
        const VirtualDisplay::Geometry made = screen.Place(window);
        EXPECT_EQ(made.width, c.windowWidth) << name;
        EXPECT_EQ(made.height, c.windowHeight) << name;
        int screenWidth = 0, screenHeight = 0;
        std::sscanf(c.screen, "%dx%d", &screenWidth, &screenHeight);
        EXPECT_TRUE(made.x >= 0 && made.y >= 0 && made.x + made.width <= screenWidth &&
                    made.y + made.height <= screenHeight)
            << name << ": at " << made.x << ", " << made.y;
        if (c.resizedWidth != 0)
            screen.Run("xdotool windowsize " + window + " " + std::to_string(c.resizedWidth) + " " +
                       std::to_string(c.resizedHeight));
        screen.Run("xdotool windowfocus " + window + " mousemove --window " + window + " " + std::to_string(c.clickX) +
                   " " + std::to_string(c.clickY) + " sleep 0.3 keydown ctrl sleep 0.2 click 1 sleep 0.2 keyup ctrl "
                   "sleep 0.2 key F5");
        std::string save;
        Await(*program, [&] {
            for (const auto& entry : std::filesystem::directory_iterator(caseRun.dir.path))
                if (entry.path().extension() == ".save")
                    save = caseRun.dir.ReadText(entry.path().filename().string());
            return save.find("\nrotations ") != std::string::npos; // written whole
        });
        const std::size_t goal = save.find("\ngoal 0 ");
        ASSERT_NE(goal, std::string::npos) << name << ": no save; stderr: " << caseRun.dir.ReadText("stderr.txt");
        float x = 0.0f, y = 0.0f;
        std::istringstream(save.substr(goal + 8)) >> x >> y;
        EXPECT_NEAR(x, c.goalX, 2e-3f) << name;
        EXPECT_NEAR(y, c.goalY, 2e-3f) << name;
    }
}

TEST(MemoryLimit, ABackBufferTheMachineCannotHoldIsAStartUpError)
{
    if (SANITIZED)
        GTEST_SKIP() << "memory limits do not apply to sanitizer builds";
    ProgramRun run;
    run.dir.Write("main.INI", HUGE_CLIENT);
    const std::string command = "cd '" + run.dir.path.string() + "' && " + DATA_LIMIT + "'" SWIMLAB_BINARY
                                "' --headless --frames 1 >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    EXPECT_EQ(run.dir.ReadText("stderr.txt"), "swimlab: cannot allocate a back buffer of 16384 x 16384 pixels\n");
}

} // namespace

// A window's recording holds every presented frame: play presents every
// turn, and the last is the screenshot's.
TEST_F(Window, ARecordingHoldsEveryPresentedFrame)
{
    const std::unique_ptr<Child> program = Start("", "--generations 0 --frames 40 --record run.mkv --screenshot shot.png");
    ASSERT_TRUE(Finish(*program)) << "still running";
    ASSERT_TRUE(WIFEXITED(program->status) && WEXITSTATUS(program->status) == 0)
        << "status " << program->status << "; stderr: " << run.dir.ReadText("stderr.txt");
    const std::string video = (run.dir / "run.mkv").string(), shot = (run.dir / "shot.png").string();
    EXPECT_EQ(Output("ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 '" + video + "'"),
              "40\n");
    EXPECT_EQ(Output("ffprobe -v error -show_entries stream=width,height -of csv=p=0 '" + video + "'"), "800,600\n");
    // The pixels as RGB bytes, compared by their digest.
    const std::string rgb = " -f rawvideo -pix_fmt rgb24 - 2>/dev/null | md5sum";
    const std::string last = Output("ffmpeg -v error -i '" + video + "' -vf 'select=eq(n\\,39)' -frames:v 1" + rgb);
    EXPECT_NE(last.rfind("d41d8cd98f00b204e9800998ecf8427e", 0), 0u) << "no frame 40"; // the digest of nothing
    EXPECT_EQ(last, Output("ffmpeg -v error -i '" + shot + "'" + rgb))
        << "the last frame is not the screenshot";
}
