// Another program run with its standard input fed from this one: what the
// program writes into the pipe the child reads. The child runs in a process
// group of its own, so a Ctrl+C meant for this program does not cut it off
// before the program has closed the pipe, and its error output is kept for
// the one line that tells why it failed. No other process holds the pipe's
// write end, so the child sees its input end when this program closes it or
// dies; on Linux the child is also killed when the thread that started it
// ends (start it from the main thread), so even a `kill -9` of this program
// leaves no child running. A child that stalls cannot hold the program once
// a stop signal came (platform/StopSignal.h): after STOP_GRACE_MS without
// progress it is killed and Write or Finish fails. Only POSIX systems run a
// child here; elsewhere Start refuses.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// How long a child may go without taking input (or, with its input closed,
// without ending and without using the processor) once a stop was asked.
constexpr int STOP_GRACE_MS = 2000;

class CProcessPipe {
public:
    CProcessPipe() = default;
    // Closes the pipe and waits for the child, if Finish has not.
    ~CProcessPipe();
    CProcessPipe(const CProcessPipe&) = delete;
    CProcessPipe& operator=(const CProcessPipe&) = delete;

    // Runs arguments[0], looked up on PATH, with the rest as its arguments;
    // false with a one-line reason when it cannot be started.
    bool Start(const std::vector<std::string>& arguments, std::string& error);
    // The whole of size bytes, or false (the child has gone, its input is
    // closed, or it stalled after a stop was asked).
    bool Write(const void* data, std::size_t size);
    // Closes the child's input and waits for it; false with a one-line reason
    // (its last line of error output, or how it ended) unless it exited with
    // status 0.
    bool Finish(std::string& error);

private:
    using Clock = std::chrono::steady_clock;

    // Reads what the child said so far without waiting; false once its error
    // output has ended.
    bool DrainErrors();
    // Whether a stop was asked and the child has shown no progress for
    // STOP_GRACE_MS since lastProgress (or since the stop was first seen).
    bool StalledAfterStop(Clock::time_point lastProgress);

    int pid = -1;
    int input = -1;  // the write end of the child's standard input
    int errors = -1; // the read end of the child's error output
    std::string errorText;
    bool stalled = false; // given up on after a stop: Finish kills it
    bool stopSeen = false;
    Clock::time_point stopSeenAt;
};
