#include "commands/known_graph.h"

#include <algorithm>
#include <stdexcept>

namespace quarnel {

namespace {

std::size_t At(int sector) {
  return static_cast<std::size_t>(sector);
}

}  // namespace

KnownGraph::KnownGraph(std::span<const SectorRecord> records)
    : out_(kSectorCount + 1), in_start_(kSectorCount + 2, 0) {
  if (records.size() != static_cast<std::size_t>(kSectorCount)) {
    throw std::invalid_argument("KnownGraph needs the 4000 records of a database");
  }
  for (int sector = 1; sector <= kSectorCount; ++sector) {
    const SectorRecord& record = records[static_cast<std::size_t>(sector - 1)];
    if (!quarnel::IsComplete(record)) continue;
    Out& out = out_[At(sector)];
    out.complete = 1;
    for (const std::int16_t to : record.Warps) {
      if (to < 1 || to > kSectorCount || to == sector) continue;
      const auto known = std::span(out.to).first(out.count);
      if (std::find(known.begin(), known.end(), to) != known.end()) continue;
      out.to[out.count++] = to;
      ++in_start_[At(to) + 1];
    }
  }
  for (int sector = 1; sector <= kSectorCount; ++sector)
    in_start_[At(sector) + 1] += in_start_[At(sector)];
  in_.resize(static_cast<std::size_t>(in_start_.back()));
  // Sectors are taken in ascending order, so each list of warps in comes out ascending.
  std::vector<std::int32_t> next(in_start_.begin(), in_start_.end() - 1);
  for (int sector = 1; sector <= kSectorCount; ++sector)
    for (const std::int16_t to : WarpsOut(sector))
      in_[static_cast<std::size_t>(next[At(to)]++)] = static_cast<std::int16_t>(sector);
}

std::span<const std::int16_t> KnownGraph::WarpsOut(int sector) const {
  const Out& out = out_.at(At(sector));
  return std::span(out.to).first(out.count);
}

std::span<const std::int16_t> KnownGraph::WarpsIn(int sector) const {
  const std::size_t from = static_cast<std::size_t>(in_start_.at(At(sector)));
  const std::size_t to = static_cast<std::size_t>(in_start_.at(At(sector) + 1));
  return std::span(in_).subspan(from, to - from);
}

bool KnownGraph::HasWarp(int from, int to) const {
  const auto warps = WarpsOut(from);
  return std::find(warps.begin(), warps.end(), to) != warps.end();
}

bool KnownGraph::IsComplete(int sector) const {
  return out_.at(At(sector)).complete != 0;
}

}  // namespace quarnel
