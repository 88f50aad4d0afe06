// A file that grows by whole records, each flushed as it is written (so a run
// that is killed keeps every record before it). A write that fails or falls
// short is cut off again, so the file never ends in part of a record; after
// a failure nothing more is written.
#pragma once

#include <cstdio>
#include <string>

class CAppendFile {
public:
    CAppendFile() = default;
    ~CAppendFile();
    CAppendFile(const CAppendFile&) = delete;
    CAppendFile& operator=(const CAppendFile&) = delete;

    // Creates the file or empties it; false with the reason when it cannot.
    bool Create(const std::string& path, std::string& error);
    // Writes the record whole, or leaves the file as it was before it and
    // returns false with the reason.
    bool Append(const std::string& record, std::string& error);

private:
    std::FILE* stream = nullptr;
    std::string path;
    long long length = 0; // bytes of the whole records written
};
