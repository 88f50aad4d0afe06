// An advisory lock that one process at a time holds on a file of its own
// (the lock file, made when missing and never removed: removing it would let
// a later writer lock a new file while an earlier one still holds the old).
// The system drops the lock when the process ends, however it ends, so a
// killed holder leaves nothing held. The lock is of the open file itself
// (flock, LockFileEx), not of the process's byte ranges, so closing other
// descriptors of the file elsewhere in the process keeps it.
#pragma once

#include <string>

class CFileLock {
public:
    CFileLock() = default;
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    // Takes the lock at once or not at all; false with held set when another
    // process holds it, or with the reason when the lock file cannot be made.
    bool TryLock(const std::string& path, bool& held, std::string& error);

private:
#ifdef _WIN32
    void* handle = nullptr;
#else
    int descriptor = -1;
#endif
};
