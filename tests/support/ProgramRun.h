// Runs the real program headless in a temporary folder that holds main.INI
// (800 × 600) and, unless asked not to, the shipped data folder, and reads
// what it wrote.
#pragma once

#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/wait.h>
#endif

// Gives the program folder its data: a link where links are cheap, a copy on
// Windows, where making one needs privileges.
inline void ProvideProgramData(const TempFolder& dir)
{
    const std::filesystem::path data = std::filesystem::path(SWIMLAB_SOURCE_DIR) / "Data";
#ifdef _WIN32
    std::filesystem::copy(data, dir / "Data", std::filesystem::copy_options::recursive);
#else
    std::filesystem::create_directory_symlink(data, dir / "Data");
#endif
}

// Runs "swimlab arguments" inside folder through the system's shell and
// returns the program's exit status (-1 when it did not exit normally).
inline int RunProgramIn(const std::filesystem::path& folder, const std::string& arguments)
{
#ifdef _WIN32
    // 9009 is the shell's "could not start the command", and -1 says the
    // shell itself could not be started: either way the program never ran.
    // Under wine on a loaded machine that happens now and then, so such a
    // start is tried again.
    constexpr int COMMAND_NOT_STARTED = 9009;
    constexpr int SHELL_NOT_STARTED = -1;
    constexpr int START_ATTEMPTS = 3;
    const std::string command = "cd /d \"" + folder.string() + "\" && \"" SWIMLAB_BINARY "\" " + arguments;
    int status = COMMAND_NOT_STARTED;
    for (int attempt = 0;
         attempt < START_ATTEMPTS && (status == COMMAND_NOT_STARTED || status == SHELL_NOT_STARTED); ++attempt)
        status = std::system(command.c_str());
    return status;
#else
    const std::string command = "cd '" + folder.string() + "' && '" SWIMLAB_BINARY "' " + arguments;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

struct ProgramRun {
    explicit ProgramRun(bool withData = true)
    {
        if (withData)
            ProvideProgramData(dir);
        dir.Write("main.INI", "[Screen]\nWidth=800\nHeight=600\n");
    }

    // Runs swimlab with the arguments (and the input script, when given);
    // returns the exit status.
    int Run(const std::string& arguments, const std::string& script = {})
    {
        std::string command = "--headless " + arguments;
        if (!script.empty()) {
            dir.Write("input.txt", script);
            command += " --input input.txt";
        }
        return RunProgramIn(dir.path, command + " >stdout.txt 2>stderr.txt");
    }

    // The fields of the first dump line that starts with record (e.g. "world",
    // "creature 0"), as name → its value words joined by one space.
    std::map<std::string, std::string> Record(const std::string& record, const std::string& file = "state.txt") const
    {
        std::istringstream lines(dir.Read(file));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind(record + " ", 0) != 0)
                continue;
            std::istringstream words(line.substr(record.size() + 1));
            std::map<std::string, std::string> fields;
            std::string word, name;
            while (words >> word) {
                if (std::isalpha(static_cast<unsigned char>(word[0])) != 0) {
                    name = word;
                    fields[name];
                } else {
                    std::string& value = fields[name];
                    value += (value.empty() ? "" : " ") + word;
                }
            }
            return fields;
        }
        return {};
    }

    TempFolder dir;
};
