// The save file ("swimlab-save 2"): the run's whole state as text, one record
// per line, floats as %.9g so that they read back bit for bit. It holds the
// state dump's records and what the dump leaves out: the run's seed,
// generation count and turn, the creatures' orientations, the drawing's
// counters and the overlay's flag, the statistics so far, the pond's two
// height fields and the input devices. The writer lives in SaveFile.cpp, the
// reader in SaveParser.cpp; the records' fields are declared in
// world/StateRecords.h, world/StatisticsRecords.h and app/SaveRecords.h.
#pragma once

#include "app/SaveState.h"

#include <cstdint>
#include <string>

class CWorld;
class CInputDeviceSet;
struct InputFeed;

constexpr const char* SAVE_HEADER = "swimlab-save 2";
// Saves of format 1 lack the lineage and the outside changes.
constexpr const char* SAVE_HEADER_1 = "swimlab-save 1";
constexpr const char* SAVE_HEADER_WORD = "swimlab-save";
// The version of the program that wrote the save, for people; older saves lack it.
constexpr const char* PROGRAM_RECORD = "program";

// Writes the save as a whole: a complete file replaces path, or path is left
// as it was and error says why.
bool WriteSaveFile(const char* path, const CWorld& world, const CInputDeviceSet* devices, const InputFeed& feed,
                   std::uint64_t turn, std::string& error);

// Whether a reader may open the path: a folder or a FIFO is refused with the
// reason (the open of a FIFO would wait for a writer); a missing file is left
// to the open to report.
bool MayOpenToRead(const char* path, std::string& error);

// Reads and checks a save. On failure returns false with one line in error:
// the system's reason, or "line N: <what is wrong>".
bool ReadSaveFile(const char* path, SaveState& out, std::string& error);
// The same for a save held in memory.
bool ParseSave(const std::string& text, SaveState& out, std::string& error);
// The save's text, as WriteSaveFile writes it, made in memory; empty when there was no memory for it.
std::string SaveText(const CWorld& world, const CInputDeviceSet* devices, const InputFeed& feed, std::uint64_t turn);
