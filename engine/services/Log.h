// The program's plain-text trace, "Log.txt" in the starting folder (for an
// installed program, in the user's data folder: WorkingFolder.h), opened
// before the program entry runs and closed at exit. Every message is flushed
// at once, so the file is complete up to the last message.
#pragma once

constexpr int LOG_MESSAGE_MAX = 511; // longer messages are cut

// Appends one printf-style message; by convention formats begin with "\n".
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Opened at static initialisation; exposed for tests that need a fresh log.
void OpenLog();
void CloseLog();
