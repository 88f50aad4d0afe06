// The world's state as text, one record per line, for tools outside the
// program (format "swimlab-state 1", described in README.md, "State dump").
#pragma once

#include <cstdio>
#include <string>

class CWorld;

// The dump's records from "randomSeed" to the last member line, without the
// header and the closing "end"; the save holds them too.
void WriteStateRecords(const CWorld& world, std::FILE* out);

// Writes the dump whole or not at all (platform/AtomicFile.h); false with
// the reason when the file cannot be written.
bool WriteStateDump(const CWorld& world, const char* path, std::string& error);
