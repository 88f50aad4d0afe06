// The real program with a window, on a virtual X server: a start that fails
// tells why in a message box, a window killed from outside closes the
// program through its normal close path, and the pace holds play to its
// steps a second. Needs Xvfb, xwininfo, xdotool and
// xkill (scripts/setup.sh installs them); skipped where they are missing.
// Memory limits also run the program headless, outside a sanitizer build
// (whose shadow memory no such limit leaves room for).
#include "tests/Picture.h"
#include "tests/ProgramRun.h"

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
    VirtualDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        // exec: the child is the server itself, so killing it ends the server.
        // -noreset: by default the server resets when its last client goes,
        // dropping a client that connects meanwhile (the message box, which
        // connects just after the program's window has gone).
        server = std::make_unique<Child>("exec Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 1024x768x24", fds[1]);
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

    std::unique_ptr<Child> server;
    std::string name;
};

class WindowTest : public testing::Test {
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
        const std::string leaks = SANITIZED ? "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 " : "";
        return std::make_unique<Child>("cd '" + run.dir.path.string() + "' && " + prefix + leaks + "DISPLAY=" + display.name +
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

    VirtualDisplay display;
    ProgramRun run;
};

TEST_F(WindowTest, AFailedStartShowsItsReasonInAMessageBox)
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
TEST_F(WindowTest, AFailedF5SaveIsShownInAMessageBox)
{
    run.dir.Write("input.txt", "3 key 63 down\n4 key 63 up\n");
    std::filesystem::create_directory(run.dir / "swimlab-3.save"); // no file can replace a folder
    const std::unique_ptr<Child> program = Start("", "--frames 20 --input input.txt");
    std::vector<std::string> windows;
    ASSERT_TRUE(Await(*program, [&] {
        windows = run.dir.ReadText("stderr.txt").empty() ? std::vector<std::string>() : display.FindWindows("Swimlab");
        return windows.size() == 2;
    })) << "no message box; stderr: " << run.dir.ReadText("stderr.txt");
    EXPECT_FALSE(program->Ended()) << "the box waits for the user";
    for (const std::string& window : windows)
        display.Run("xdotool key --window " + window + " Return 2>/dev/null");
    ASSERT_TRUE(Finish(*program)) << "the program waits on";
    EXPECT_TRUE(WIFEXITED(program->status) && WEXITSTATUS(program->status) == 1) << program->status;
    const std::string error = run.dir.ReadText("stderr.txt");
    EXPECT_EQ(error.rfind("swimlab: cannot write the save ", 0), 0u) << error;
    EXPECT_NE(error.find("swimlab-3.save: not a regular file\n"), std::string::npos) << error;
}

// xkill closes the program's connection to the X server.
TEST_F(WindowTest, AWindowKilledFromOutsideClosesThroughTheNormalPath)
{
    const std::unique_ptr<Child> program = Start("", "--screenshot shot.png --stats stats.csv");
    // The first generation's row (after the header) comes at turn 12000: by
    // then every 60th turn has drawn and presented a frame, in the window the
    // program keeps.
    ASSERT_TRUE(Await(*program, [&] {
        const std::string rows = run.dir.ReadText("stats.csv");
        return std::count(rows.begin(), rows.end(), '\n') >= 2;
    })) << "no generation ended; stderr: " << run.dir.ReadText("stderr.txt");
    std::string window;
    ASSERT_TRUE(Await(*program, [&] {
        window = display.FindWindow("Swimlab");
        return !window.empty();
    })) << "no window on " << display.name << "; stderr: " << run.dir.ReadText("stderr.txt")
        << Output("DISPLAY=" + display.name + " xwininfo -root -children 2>&1");
    display.Run("xkill -id " + window + " >/dev/null");
    ASSERT_TRUE(Finish(*program)) << "still running";
    EXPECT_TRUE(WIFEXITED(program->status) && WEXITSTATUS(program->status) == 0)
        << "status " << program->status << "; stderr: " << run.dir.ReadText("stderr.txt");
    EXPECT_EQ(run.dir.ReadText("stderr.txt"), "");
    EXPECT_TRUE(Picture((run.dir / "shot.png").string()).Loaded()) << "the close path writes the screenshot";
}

// In a window the pace holds play to its steps a second; the pace key
// switches it off, and breeding is never paced. An upper bound is half of
// what a failure would take, so a loaded machine does not matter.
TEST_F(WindowTest, ThePaceHoldsPlayToItsStepsASecondAndThePaceKeySwitchesItOff)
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
