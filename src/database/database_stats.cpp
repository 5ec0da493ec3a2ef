#include "database/database_stats.h"

#include <algorithm>
#include <limits>

namespace quarnel {

void CountRecord(DatabaseStats& stats, const SectorRecord& record) {
  if (IsComplete(record)) ++stats.SectorsWithAllInfo;
  if (IsSeen(record)) ++stats.SectorsWithNotAllInfo;
  // A port counts only in a record marked complete the way the program marks it.
  if (record.PortClass < kNoPortClass && record.AllInfo == 1) {
    ++stats.PortsOfClass[record.PortClass];
    ++stats.PortsTotal;
  }
}

DatabaseStats StatsOf(std::span<const SectorRecord> records) {
  DatabaseStats stats;
  for (const SectorRecord& record : records) CountRecord(stats, record);
  return stats;
}

std::array<std::int16_t, 4> ClassCountsOf(const DatabaseStats& stats) {
  std::array<std::int16_t, 4> counts{};
  for (std::size_t c = 0; c < counts.size(); ++c)
    counts[c] = static_cast<std::int16_t>(
        std::clamp<std::int32_t>(stats.PortsOfClass[c], std::numeric_limits<std::int16_t>::min(),
                                 std::numeric_limits<std::int16_t>::max()));
  return counts;
}

}  // namespace quarnel
