// The world's state as text, one record per line, for tools outside the
// program (format "swimlab-state 1", described in README.md, "State dump").
#pragma once

class CWorld;

// Writes the dump; false when the file cannot be written.
bool WriteStateDump(const CWorld& world, const char* path);
