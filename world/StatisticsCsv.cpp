#include "world/StatisticsCsv.h"

#include "engine/services/FileFunctions.h"

namespace {

constexpr const char* CSV_LINE_END = "\r\n";
constexpr std::size_t ROW_SIZE = 512;

double F(float value) { return static_cast<double>(value); }

} // namespace

const char* const STATISTICS_CSV_HEADER =
    "generation,steps,end_step,finished,dead,best_time,median_time,worst_time,parents,"
    "mean_fins,mean_size,mean_weight,mean_fin_power,mean_energy,mean_firings_per_step";

bool CStatisticsCsv::Open(const char* path)
{
    failed = !file.Create(path, error) || !file.Append(std::string(STATISTICS_CSV_HEADER) + CSV_LINE_END, error);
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
    // Finish times are left empty when nobody finished.
    char times[3 * 24] = ",,";
    if (s.finished > 0)
        FormatBounded(times, sizeof times, "%.9g,%.9g,%.9g", F(s.bestFinishTime), F(s.medianFinishTime),
                      F(s.worstFinishTime));
    FormatBounded(buffer, size, "%u,%u,%u,%u,%u,%s,%u,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g", s.generation, s.steps,
                  s.endFrame, s.finished, s.dead, times, s.parents, F(s.meanMembers), F(s.meanSize),
                  F(s.meanWeight), F(s.meanFinPower), F(s.meanEnergy), F(s.meanFiringsPerStep));
}
