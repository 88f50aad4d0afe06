// The world's state as text, one record per line, for tools outside the
// program (format "swimlab-state 1", described in README.md, "State dump").
#pragma once

#include <cstdio>

class CWorld;

// The dump's records from "randomSeed" to the last member line, without the
// header and the closing "end"; the save holds them too.
void WriteStateRecords(const CWorld& world, std::FILE* out);

// Writes the dump; false when the file cannot be written.
bool WriteStateDump(const CWorld& world, const char* path);
