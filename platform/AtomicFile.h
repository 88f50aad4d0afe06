// A file written whole or not at all: the writes go to a temporary file of a
// name no other writer holds, next to the target, and only a complete,
// flushed and synced temporary replaces the target; the folder is synced
// after the rename, so the new name survives a power cut. A crash, a full
// disk or a failed write leaves the target as it was (absent, or its older
// contents) and removes the temporary. A target that is a symbolic link has
// the file it leads to replaced; one that exists but is not a regular file
// (a folder, a device) is refused. A temporary's name holds the ID of the
// process that made it, so that a later run can tell one a killed run left.
#pragma once

#include <cstdio>
#include <string>

class CAtomicFile {
public:
    // Creates the temporary; Stream() is null when that failed or the target
    // is refused.
    explicit CAtomicFile(std::string path);
    // Removes the temporary unless Commit succeeded.
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    std::FILE* Stream() const { return stream; }
    // The temporary's name, for a writer that opens it by name (ffmpeg):
    // whatever it writes there is what Commit syncs and renames.
    const std::string& TemporaryPath() const { return temporary; }
    // Flushes, syncs and closes the temporary and renames it over the target;
    // on failure returns false with the reason, and the target is untouched.
    bool Commit(std::string& error);

private:
    std::string path; // the file replaced: the target, or the file its link leads to
    std::string temporary;
    std::FILE* stream = nullptr;
    std::string openError; // why there is no stream
    bool committed = false;
};

// The ID of the process that made the temporary of this file name (a name
// without its folder), and the name of the target it was made for; 0 when
// the name is no temporary of a CAtomicFile.
long TemporaryOwner(const std::string& fileName, std::string& targetName);
