// Another program run with its standard input fed from this one: what the
// program writes into the pipe the child reads. The child runs in a process
// group of its own, so a Ctrl+C meant for this program does not cut it off
// before the program has closed the pipe, and its error output is kept for
// the one line that tells why it failed. Only POSIX systems run a child
// here; elsewhere Start refuses.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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
    // The whole of size bytes, or false (the child has gone, or its input is
    // closed).
    bool Write(const void* data, std::size_t size);
    // Closes the child's input and waits for it; false with a one-line reason
    // (its last line of error output, or how it ended) unless it exited with
    // status 0.
    bool Finish(std::string& error);

private:
    int pid = -1;
    int input = -1;  // the write end of the child's standard input
    int errors = -1; // the read end of the child's error output
    std::string errorText;
    void DrainErrors();
};
