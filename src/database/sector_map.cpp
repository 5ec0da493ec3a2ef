#include "database/sector_map.h"

#include <stdexcept>
#include <utility>

namespace quarnel {

SectorMap::SectorMap(std::vector<SectorRecord> records) : records_(std::move(records)) {
  if (records_.size() != static_cast<std::size_t>(kSectorCount))
    throw std::invalid_argument("a sector map holds 4000 records");
}

const SectorRecord& SectorMap::Sector(int n) const {
  if (n < 1 || n > kSectorCount) throw std::out_of_range("sector number out of range");
  return records_[static_cast<std::size_t>(n - 1)];
}

}  // namespace quarnel
