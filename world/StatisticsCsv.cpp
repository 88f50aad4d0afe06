#include "world/StatisticsCsv.h"

#include "engine/services/FileFunctions.h"
#include "world/StatisticsRecords.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* CSV_LINE_END = "\r\n";
constexpr std::size_t ROW_SIZE = 512;

// The columns of the declared fields, in their order.
struct CHeaderVisitor {
    std::string header;
    template <typename F, typename T>
    void operator()(const F& field, const T&)
    {
        header += header.empty() ? "" : ",";
        header += field.column;
    }
};

// A row, the fields in their columns' order.
struct CRowVisitor {
    char* out;
    std::size_t room;
    bool anyFinished;
    std::size_t length = 0;

    void Append(const char* format, auto value)
    {
        if (length > 0)
            Append(",");
        FormatBounded(out + length, room - length, format, value);
        length += std::strlen(out + length);
    }
    void Append(const char* text)
    {
        FormatBounded(out + length, room - length, "%s", text);
        length += std::strlen(out + length);
    }
    void operator()(const Whole&, std::uint32_t value) { Append("%u", static_cast<unsigned>(value)); }
    void operator()(const Real& field, float value)
    {
        if (field.finishTime && !anyFinished)
            Append("%s", "");
        else
            Append("%.9g", static_cast<double>(value));
    }
};

} // namespace

std::string StatisticsCsvHeader()
{
    CHeaderVisitor visitor;
    const GenerationStatistics none;
    GenerationStatisticsFields(visitor, none, RecordLimits{});
    return visitor.header;
}

bool CStatisticsCsv::Open(const char* path)
{
    failed = !file.Create(path, error) || !file.Append(StatisticsCsvHeader() + CSV_LINE_END, error);
    return !failed;
}

bool CStatisticsCsv::Append(const WorldStatistics& statistics)
{
    if (failed)
        return false;
    char row[ROW_SIZE];
    while (rowsWritten < statistics.generations.size()) {
        FormatStatisticsRow(statistics.generations[rowsWritten], row, sizeof row);
        if (!file.Append(std::string(row) + CSV_LINE_END, error)) {
            failed = true;
            return false;
        }
        rowsWritten += 1;
    }
    return true;
}

void FormatStatisticsRow(const GenerationStatistics& s, char* buffer, std::size_t size)
{
    if (size == 0)
        return;
    buffer[0] = '\0';
    CRowVisitor row{buffer, size, s.finished > 0};
    GenerationStatisticsFields(row, s, RecordLimits{});
}
