#include "commands/known_graph.h"

#include <algorithm>
#include <stdexcept>

namespace quarnel {

KnownGraph::KnownGraph(std::span<const SectorRecord> records)
    : out_(kSectorCount + 1), in_(kSectorCount + 1), complete_(kSectorCount + 1) {
  if (records.size() != static_cast<std::size_t>(kSectorCount)) {
    throw std::invalid_argument("KnownGraph needs the 4000 records of a database");
  }
  for (int sector = 1; sector <= kSectorCount; ++sector) {
    const SectorRecord& record = records[static_cast<std::size_t>(sector - 1)];
    if (!quarnel::IsComplete(record)) continue;
    complete_[static_cast<std::size_t>(sector)] = 1;
    Out& out = out_[static_cast<std::size_t>(sector)];
    for (const std::int16_t to : record.Warps) {
      if (to < 1 || to > kSectorCount || to == sector) continue;
      const auto known = std::span(out.to).first(out.count);
      if (std::find(known.begin(), known.end(), to) != known.end()) continue;
      out.to[out.count++] = to;
      // Sectors are visited in ascending order, so each list of warps in stays sorted.
      in_[static_cast<std::size_t>(to)].push_back(static_cast<std::int16_t>(sector));
    }
  }
}

std::span<const std::int16_t> KnownGraph::WarpsOut(int sector) const {
  const Out& out = out_.at(static_cast<std::size_t>(sector));
  return std::span(out.to).first(out.count);
}

const std::vector<std::int16_t>& KnownGraph::WarpsIn(int sector) const {
  return in_.at(static_cast<std::size_t>(sector));
}

bool KnownGraph::IsComplete(int sector) const {
  return complete_.at(static_cast<std::size_t>(sector)) != 0;
}

bool KnownGraph::HasWarp(int from, int to) const {
  const auto warps = WarpsOut(from);
  return std::find(warps.begin(), warps.end(), to) != warps.end();
}

}  // namespace quarnel
