// A file written whole or not at all: the writes go to a temporary file next
// to the target, and only a complete, flushed and synced temporary replaces
// the target. A crash, a full disk or a failed write leaves the target as it
// was (absent, or its older contents) and removes the temporary.
#pragma once

#include <cstdio>
#include <string>

class CAtomicFile {
public:
    // Creates "<path>.tmp"; Stream() is null when that failed.
    explicit CAtomicFile(std::string path);
    // Removes the temporary unless Commit succeeded.
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    std::FILE* Stream() const { return stream; }
    // Flushes, syncs and closes the temporary and renames it over the target;
    // on failure returns false with the reason, and the target is untouched.
    bool Commit(std::string& error);

private:
    std::string path;
    std::string temporary;
    std::FILE* stream = nullptr;
    int openError = 0;
    bool committed = false;
};
