// The starting folder, where "main.INI" and "Log.txt" live, and the data
// folder below it that becomes the working directory at start-up.
#pragma once

#include <cstddef>

// The current working directory into buffer (no trailing separator except
// for the root); returns buffer.
char* GetWorkingDirectory(char* buffer, std::size_t size);

// Changes the working directory to the named sub-folder of the current one.
// The name carries a trailing backslash ("Data\"). Returns 0 on success.
int EnterDataFolder(const char* subFolder);
