// The per-generation statistics as a CSV file (RFC 4180: a header row, then
// one row per ended generation, CRLF line ends, numbers only so nothing is
// quoted). Each row is flushed as it is written, so a killed run keeps every
// generation that ended.
#pragma once

#include "world/Statistics.h"

#include <cstddef>
#include <cstdio>

// The header row, column names separated by commas.
extern const char* const STATISTICS_CSV_HEADER;

class CStatisticsCsv {
public:
    CStatisticsCsv() = default;
    ~CStatisticsCsv();
    CStatisticsCsv(const CStatisticsCsv&) = delete;
    CStatisticsCsv& operator=(const CStatisticsCsv&) = delete;

    // Creates or truncates the file and writes the header; false (errno set)
    // when it cannot be written.
    bool Open(const char* path);
    // Writes the generations not written yet. False once a write failed;
    // nothing more is written after that.
    bool Append(const WorldStatistics& statistics);

private:
    std::FILE* file = nullptr;
    std::size_t rowsWritten = 0;
    bool failed = false;
};

// One data row for a generation, without its line end.
void FormatStatisticsRow(const GenerationStatistics& s, char* buffer, std::size_t size);
