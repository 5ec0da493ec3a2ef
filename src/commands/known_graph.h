// The map as the commands see it: the warps the database knows for certain. Only a
// complete record's warps count, slots 1 to 7 in order, values 1 to 4000 other than the
// sector itself, each target once; a record that is not complete has no known warps out.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "database/sector_record.h"

namespace quarnel {

// The 4000 records of a database, sector n at index n - 1.
using SectorTable = std::vector<SectorRecord>;

class KnownGraph {
 public:
  // records holds kSectorCount records, sector n at n - 1.
  explicit KnownGraph(std::span<const SectorRecord> records);

  // The known warps out of sector (1..4000), in slot order.
  std::span<const std::int16_t> WarpsOut(int sector) const;
  // The sectors whose known warps lead to sector, ascending.
  std::span<const std::int16_t> WarpsIn(int sector) const;
  bool HasWarp(int from, int to) const;
  // The record of sector (1..4000) is complete.
  bool IsComplete(int sector) const;

 private:
  struct Out {
    std::array<std::int16_t, 7> to{};
    std::uint8_t count = 0;
    std::uint8_t complete = 0;
  };
  std::vector<Out> out_;  // sector n at n
  // The warps in, all sectors' lists one after another: those of sector n stand from
  // in_start_[n] up to in_start_[n + 1]. One block rather than a list per sector, since
  // the commands build the graph afresh on every run.
  std::vector<std::int32_t> in_start_;
  std::vector<std::int16_t> in_;
};

}  // namespace quarnel
