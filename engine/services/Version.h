// The program's version, "swimlab 0.1.0 (git 1a2b3c4d5e6f)", made by the build
// from the project's version and the source revision (cmake/Version.cmake).
#pragma once

extern const char PROGRAM_VERSION[];

// The line --version prints after the version. The log and the files the
// program writes name the version alone.
constexpr char PROGRAM_LICENCE[] = "MIT licence: see LICENSE";
