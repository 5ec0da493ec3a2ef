// The statistics of a database: what its records say, counted by one rule wherever they are
// compiled (opening a database, the join's recount, the command-line tools); the capture
// parser adds to them as it merges a log.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "database/sector_record.h"

namespace quarnel {

// Counters over the records of a database. 32-bit in memory so that they cannot wrap; the
// catalogue stores the class counts as 16-bit.
struct DatabaseStats {
  std::array<std::int32_t, 4> PortsOfClass{};  // complete sectors with a port of class c
  std::int32_t PortsTotal = 0;                 // complete sectors with a port of class 0..3
  std::int32_t SectorsWithAllInfo = 0;         // complete sectors
  std::int32_t SectorsWithNotAllInfo = 0;      // seen sectors (port name, not complete)
  friend bool operator==(const DatabaseStats&, const DatabaseStats&) = default;
};

// Adds what one record says: complete, seen, and the port of a sector whose AllInfo is 1.
void CountRecord(DatabaseStats& stats, const SectorRecord& record);
// The statistics of the records, counted from zero.
DatabaseStats StatsOf(std::span<const SectorRecord> records);

// The class counts as a catalogue slot keeps them: each held to the 16-bit range.
std::array<std::int16_t, 4> ClassCountsOf(const DatabaseStats& stats);

}  // namespace quarnel
