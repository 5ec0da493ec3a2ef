// The 4000 records of a database held in memory, for whoever reads a database whole (the
// command-line tools): each sector by its number, and iteration over all of them with
// their numbers, in ascending order:
//
//   for (const auto& [sector, record] : map)
//     if (IsComplete(record)) ...
#pragma once

#include <cstddef>
#include <iterator>
#include <span>
#include <vector>

#include "database/sector_record.h"

namespace quarnel {

// A sector's number (1 to 4000) with its record.
struct NumberedSector {
  int Sector;
  const SectorRecord& Record;
};

class SectorMap {
 public:
  // Exactly 4000 records, sector n at n - 1; any other count is std::invalid_argument.
  explicit SectorMap(std::vector<SectorRecord> records);

  // Sector n, 1 to 4000; std::out_of_range for any other number.
  const SectorRecord& Sector(int n) const;
  std::span<const SectorRecord> Records() const { return records_; }

  class Iterator {
   public:
    using iterator_concept = std::forward_iterator_tag;
    using value_type = NumberedSector;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    Iterator(const SectorRecord* records, int index) : records_(records), index_(index) {}

    NumberedSector operator*() const { return {index_ + 1, records_[index_]}; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    friend bool operator==(const Iterator&, const Iterator&) = default;

   private:
    const SectorRecord* records_ = nullptr;
    int index_ = 0;
  };

  Iterator begin() const { return {records_.data(), 0}; }
  Iterator end() const { return {records_.data(), kSectorCount}; }

 private:
  std::vector<SectorRecord> records_;
};

}  // namespace quarnel
