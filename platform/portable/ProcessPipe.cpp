#include "platform/ProcessPipe.h"

#if defined(_WIN32) || defined(__EMSCRIPTEN__)

CProcessPipe::~CProcessPipe() = default;

bool CProcessPipe::Start(const std::vector<std::string>& arguments, std::string& error)
{
    error = "this build cannot run " + (arguments.empty() ? std::string("a program") : arguments[0]);
    return false;
}

bool CProcessPipe::Write(const void*, std::size_t) { return false; }

bool CProcessPipe::Finish(std::string& error)
{
    error = "no program was started";
    return false;
}

#else

#include "platform/StopSignal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

constexpr std::size_t MAX_ERROR_TEXT = 64 * 1024; // bytes of the child's error output kept
// A pipe this large lets the child take a whole frame or two at once, so the
// writer waits for it less often. Without the right to exceed the system's
// limit (/proc/sys/fs/pipe-max-size, 1 MB by default) the pipe gets the
// largest size allowed, never the 64 KB it starts with: one frame through a
// 64 KB pipe is thirty switches between the two programs.
constexpr int PIPE_BYTES = 4 * 1024 * 1024;
constexpr int PIPE_START_BYTES = 64 * 1024;
// How often a wait for the child looks at the stop flag and at whether it ended.
constexpr int POLL_INTERVAL_MS = 20;
constexpr int EXIT_NOT_RUN = 127; // the shell's status for a program it could not run

// Both ends close on exec, made so in one step: a program another thread
// starts meanwhile holds neither.
bool MakePipe(int ends[2])
{
#ifdef __linux__
    return ::pipe2(ends, O_CLOEXEC) == 0;
#else
    if (::pipe(ends) != 0)
        return false;
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    return true;
#endif
}

void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Gives the child fd under the number target, kept open through exec.
bool MoveTo(int fd, int target)
{
    return fd == target ? ::fcntl(fd, F_SETFD, 0) == 0 : ::dup2(fd, target) == target;
}

// The program a name runs: the name itself when it holds a slash, else the
// first executable of that name in a folder of PATH; empty when there is none.
// Looked up before the fork, since the child may only call what a signal
// handler may.
std::string FindProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t begin = 0; begin <= folders.size();) {
        std::size_t end = folders.find(':', begin);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > begin ? folders.substr(begin, end - begin) : ".";
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        begin = end + 1;
    }
    return {};
}

// The processor time the child has used, in clock ticks; -1 where the
// system does not tell.
long long CpuTicks(int pid)
{
#ifdef __linux__
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/stat", pid);
    std::FILE* file = std::fopen(name, "r");
    if (!file)
        return -1;
    char text[1024];
    const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[got] = '\0';
    // The fields after the command's name in parentheses: state, then ten
    // more, then the user and the system time.
    const char* fields = std::strrchr(text, ')');
    long long user = 0, system = 0;
    if (!fields || std::sscanf(fields + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld", &user, &system) != 2)
        return -1;
    return user + system;
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

CProcessPipe::~CProcessPipe()
{
    std::string ignored;
    if (pid > 0)
        Finish(ignored);
}

bool CProcessPipe::Start(const std::vector<std::string>& arguments, std::string& error)
{
    // A child that goes away would end this program at its next write.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string program = FindProgram(arguments[0]);
    if (program.empty()) {
        error = "cannot run " + arguments[0] + ": " + std::strerror(ENOENT);
        return false;
    }
    int in[2], err[2], report[2];
    if (!MakePipe(in)) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    if (!MakePipe(err)) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    // Tells the parent why exec failed; closed by a successful exec.
    if (!MakePipe(report)) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        for (int fd : {in[0], in[1], err[0], err[1]})
            ::close(fd);
        return false;
    }
#ifdef F_SETPIPE_SZ
    for (int size = PIPE_BYTES; size > PIPE_START_BYTES && ::fcntl(in[1], F_SETPIPE_SZ, size) < 0; size /= 2) {
    }
#endif
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls from here to exec.
#ifdef __linux__
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // the program died before the line above
            ::_exit(EXIT_NOT_RUN);
#endif
        ::setpgid(0, 0);
        const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (!MoveTo(in[0], STDIN_FILENO) || !MoveTo(err[1], STDERR_FILENO) || nothing < 0 ||
            !MoveTo(nothing, STDOUT_FILENO)) {
            const int reason = errno;
            (void)!::write(report[1], &reason, sizeof reason);
            ::_exit(EXIT_NOT_RUN);
        }
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        sigemptyset(&defaults.sa_mask);
        for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP})
            ::sigaction(signal, &defaults, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(program.c_str(), argv.data());
        const int reason = errno;
        (void)!::write(report[1], &reason, sizeof reason);
        ::_exit(EXIT_NOT_RUN);
    }
    const int forkError = errno;
    ::close(in[0]);
    ::close(err[1]);
    ::close(report[1]);
    int reason = 0;
    ssize_t got = -1;
    if (child > 0)
        while ((got = ::read(report[0], &reason, sizeof reason)) < 0 && errno == EINTR) {
        }
    ::close(report[0]);
    if (child < 0 || got > 0) {
        ::close(in[1]);
        ::close(err[0]);
        if (child > 0)
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        error = "cannot run " + arguments[0] + ": " + std::strerror(child < 0 ? forkError : reason);
        return false;
    }
    // Writes and reads wait in poll, where the stop flag is looked at.
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    pid = child;
    input = in[1];
    errors = err[0];
    stalled = false;
    stopSeen = false;
    errorText.clear();
    return true;
}

bool CProcessPipe::DrainErrors()
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(errors, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        if (got == 0)
            return false;
        if (errorText.size() < MAX_ERROR_TEXT)
            errorText.append(buffer, static_cast<std::size_t>(got));
    }
}

bool CProcessPipe::StalledAfterStop(Clock::time_point lastProgress)
{
    if (StopSignalReceived() == 0)
        return false;
    const Clock::time_point now = Clock::now();
    if (!stopSeen) {
        stopSeen = true;
        stopSeenAt = now;
    }
    const Clock::time_point since = lastProgress > stopSeenAt ? lastProgress : stopSeenAt;
    return now - since >= std::chrono::milliseconds(STOP_GRACE_MS);
}

bool CProcessPipe::Write(const void* data, std::size_t size)
{
    if (input < 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    Clock::time_point lastProgress = Clock::now();
    while (size > 0) {
        const ssize_t wrote = ::write(input, bytes, size);
        if (wrote > 0) {
            bytes += wrote;
            size -= static_cast<std::size_t>(wrote);
            lastProgress = Clock::now();
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            CloseIfOpen(input);
            return false;
        }
        // The child's error output must not fill its pipe and stall it while
        // this waits for it to read.
        pollfd waits[2] = {{input, POLLOUT, 0}, {errors, POLLIN, 0}};
        ::poll(waits, errors >= 0 ? 2 : 1, POLL_INTERVAL_MS);
        if (errors >= 0 && waits[1].revents != 0 && !DrainErrors())
            CloseIfOpen(errors);
        if (StalledAfterStop(lastProgress)) {
            stalled = true;
            CloseIfOpen(input);
            return false;
        }
    }
    if (errors >= 0 && !DrainErrors())
        CloseIfOpen(errors);
    return true;
}

bool CProcessPipe::Finish(std::string& error)
{
    if (pid <= 0) {
        error = "no program was started";
        return false;
    }
    CloseIfOpen(input);
    // Reads the error output until the child has ended, so none is lost.
    int status = 0;
    bool killed = false;
    bool lost = false; // no status to be had (someone else reaped it)
    long long ticks = CpuTicks(pid);
    Clock::time_point lastProgress = Clock::now();
    for (;;) {
        const pid_t waited = ::waitpid(pid, &status, WNOHANG);
        if (waited == pid || (waited < 0 && errno != EINTR)) {
            lost = waited != pid;
            break;
        }
        if (!stalled) {
            const long long now = CpuTicks(pid);
            if (now != ticks) {
                ticks = now;
                lastProgress = Clock::now();
            }
        }
        if (stalled || StalledAfterStop(lastProgress)) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            killed = true;
            break;
        }
        pollfd wait = {errors, POLLIN, 0};
        ::poll(&wait, errors >= 0 ? 1 : 0, POLL_INTERVAL_MS);
        if (errors >= 0 && wait.revents != 0 && !DrainErrors())
            CloseIfOpen(errors);
    }
    // What it said before it ended; a process it left behind may hold the
    // pipe open, so this does not wait for the end of it.
    if (errors >= 0)
        DrainErrors();
    CloseIfOpen(errors);
    pid = -1;
    if (killed) {
        error = "it made no progress for " + std::to_string(STOP_GRACE_MS / 1000) +
                " s after the stop was asked and was killed";
        return false;
    }
    if (lost) {
        error = std::string("cannot learn how it ended: ") + std::strerror(ECHILD);
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    // The last line of what the child said is the reason it gives.
    std::string text = errorText;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const std::size_t lineStart = text.find_last_of('\n');
    const std::string lastLine = lineStart == std::string::npos ? text : text.substr(lineStart + 1);
    if (!lastLine.empty())
        error = lastLine;
    else if (WIFEXITED(status))
        error = "it exited with status " + std::to_string(WEXITSTATUS(status));
    else
        error = "it was ended by signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return false;
}

#endif
