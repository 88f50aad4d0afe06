// The folders an installed program needs from the system: where its
// executable lies, and the user's folders for its settings and for the files
// it writes.
#pragma once

#include <string>

// The folder holding the running program's executable, or "" when unknown
// (always in the WebAssembly builds, which have no executable of their own).
std::string ExecutableFolder();

// The user's settings folder of the program: $XDG_CONFIG_HOME/swimlab
// ($HOME/.config/swimlab when unset); on Windows %APPDATA%\Swimlab.
// "" when the variables it derives from are missing.
std::string UserSettingsFolder();

// The user's folder for what the program writes (the log, saves):
// $XDG_DATA_HOME/swimlab ($HOME/.local/share/swimlab when unset); on Windows
// %APPDATA%\Swimlab. "" when the variables it derives from are missing.
std::string UserDataFolder();
