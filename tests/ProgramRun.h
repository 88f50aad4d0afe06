// Runs the real program headless in a temporary folder that holds main.INI
// (800 × 600) and, unless asked not to, a link to the shipped data folder,
// and reads what it wrote.
#pragma once

#include "tests/TempFolder.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

struct ProgramRun {
    explicit ProgramRun(bool withData = true)
    {
        if (withData)
            std::filesystem::create_directory_symlink(std::filesystem::path(SWIMLAB_SOURCE_DIR) / "Data",
                                                      dir / "Data");
        dir.Write("main.INI", "[Screen]\nWidth=800\nHeight=600\n");
    }

    // Runs swimlab with the arguments (and the input script, when given);
    // returns the exit status.
    int Run(const std::string& arguments, const std::string& script = {})
    {
        std::string command = "cd '" + dir.path.string() + "' && '" SWIMLAB_BINARY "' --headless " + arguments;
        if (!script.empty()) {
            dir.Write("input.txt", script);
            command += " --input input.txt";
        }
        command += " >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
