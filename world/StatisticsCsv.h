// The per-generation statistics as a CSV file (RFC 4180: a header row, then
// one row per ended generation, CRLF line ends, numbers only so nothing is
// quoted). Each row is flushed as it is written, so a killed run keeps every
// generation that ended; a row that cannot be written whole is cut off again
// (platform/AppendFile.h), so the file never ends in a torn row.
#pragma once

#include "platform/AppendFile.h"
#include "world/Statistics.h"

#include <cstddef>
#include <string>

// The header row, column names separated by commas.
std::string StatisticsCsvHeader();

class CStatisticsCsv {
public:
    CStatisticsCsv() = default;
    CStatisticsCsv(const CStatisticsCsv&) = delete;
    CStatisticsCsv& operator=(const CStatisticsCsv&) = delete;

    // Creates or truncates the file and writes the header; false (Error()
    // says why) when it cannot be written.
    bool Open(const char* path);
    // Writes the generations not written yet. False once a write failed;
    // nothing more is written after that.
    bool Append(const WorldStatistics& statistics);
    // Why the last Open or Append failed: the file's name and the reason.
    const std::string& Error() const { return error; }

private:
    CAppendFile file;
    std::string error;
    std::size_t rowsWritten = 0;
    bool failed = false;
};

// One data row for a generation, without its line end.
void FormatStatisticsRow(const GenerationStatistics& s, char* buffer, std::size_t size);
