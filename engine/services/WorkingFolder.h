// The starting folder, where "main.INI" and "Log.txt" live, and the data
// folder below it that becomes the working directory at start-up. An
// installed program started elsewhere takes them from its installation and
// the user's folders instead.
#pragma once

#include <cstddef>
#include <string>

// The current working directory into buffer (no trailing separator except
// for the root); returns buffer.
char* GetWorkingDirectory(char* buffer, std::size_t size);

// True for an installed program (<prefix>/bin/swimlab beside
// <prefix>/share/swimlab/Data) started from a folder that holds neither
// "main.INI" nor "Data": it reads its settings from the user's settings folder
// (or the installation's main.INI), its data from the installation, and writes
// the log and F5 saves in the user's data folder. Any other start runs from
// the starting folder. Decided once, at the first call, which the log makes
// before the program entry runs.
bool RunsInstalled();

// The folder "main.INI" is read from into buffer: the working directory, or
// installed, the user's settings folder when it holds the file and otherwise
// the installation's. Returns buffer.
char* GetSettingsFolder(char* buffer, std::size_t size);

// The folder the log and F5 saves are written in into buffer: the working
// directory, or installed, the user's data folder, made when missing (the
// working directory when the system names no such folder).
// Returns buffer.
char* GetUserFilesFolder(char* buffer, std::size_t size);

// Changes the working directory to the named sub-folder of the current one
// (installed: of the installation's share folder). The name carries a
// trailing backslash ("Data\"). Returns 0 on success; folder receives the
// folder it looked for, in the system's spelling.
int EnterDataFolder(const char* subFolder, std::string& folder);
