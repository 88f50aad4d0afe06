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

void CProcessPipe::DrainErrors() {}

#else

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr std::size_t MAX_ERROR_TEXT = 64 * 1024; // bytes of the child's error output kept
// A pipe this large lets the child take a whole frame or two at once, so the
// writer waits for it less often. Without the right to exceed the system's
// limit (/proc/sys/fs/pipe-max-size, 1 MB by default) the pipe gets the
// largest size allowed, never the 64 KB it starts with: one frame through a
// 64 KB pipe is thirty switches between the two programs.
constexpr int PIPE_BYTES = 4 * 1024 * 1024;
constexpr int PIPE_START_BYTES = 64 * 1024;

bool MakePipe(int ends[2])
{
    if (::pipe(ends) != 0)
        return false;
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    return true;
}

void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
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
    int in[2], err[2];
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
#ifdef F_SETPIPE_SZ
    for (int size = PIPE_BYTES; size > PIPE_START_BYTES && ::fcntl(in[1], F_SETPIPE_SZ, size) < 0; size /= 2) {
    }
#endif
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(in[1]);
        ::close(err[0]);
        error = "cannot run " + arguments[0] + ": " + std::strerror(spawned);
        return false;
    }
    pid = child;
    input = in[1];
    errors = err[0];
    return true;
}

void CProcessPipe::DrainErrors()
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(errors, buffer, sizeof buffer);
        if (got <= 0)
            return;
        if (errorText.size() < MAX_ERROR_TEXT)
            errorText.append(buffer, static_cast<std::size_t>(got));
    }
}

bool CProcessPipe::Write(const void* data, std::size_t size)
{
    if (input < 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t wrote = ::write(input, bytes, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            CloseIfOpen(input);
            return false;
        }
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    // The child's error output must not fill its pipe and stall it.
    DrainErrors();
    return true;
}

bool CProcessPipe::Finish(std::string& error)
{
    if (pid <= 0) {
        error = "no program was started";
        return false;
    }
    CloseIfOpen(input);
    // Reads the error output until the child closes it, so none is lost.
    ::fcntl(errors, F_SETFL, 0);
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(errors, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (errorText.size() < MAX_ERROR_TEXT)
            errorText.append(buffer, static_cast<std::size_t>(got));
    }
    CloseIfOpen(errors);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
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
