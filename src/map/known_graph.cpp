#include "map/known_graph.h"

#include <algorithm>
#include <stdexcept>

namespace quarnel {

KnownGraph::KnownGraph(std::span<const SectorView> sectors) : KnownGraph(KnownWarpsOf(sectors)) {}

KnownGraph::KnownGraph(const KnownWarps& known) {
  const int count = known.SectorCount();
  if (known.Start.size() != At(count) + 1)
    throw std::invalid_argument("known warps whose starts do not match their sectors");
  states_.reserve(At(count) + 1);
  states_.push_back(KnownState::Unknown);
  states_.insert(states_.end(), known.States.begin(), known.States.end());
  out_start_.assign(At(count) + 2, 0);
  out_.reserve(known.Warps.size());
  // The sector whose list last took each target: a target taken twice from one sector is
  // seen at once, without a search of the list so far. Building the graph is most of what
  // a route query costs.
  std::vector<std::int32_t> taken_by(At(count) + 1, 0);
  for (int sector = 1; sector <= count; ++sector) {
    const auto from = static_cast<std::size_t>(known.Start[At(sector) - 1]);
    const auto to = static_cast<std::size_t>(known.Start[At(sector)]);
    if (to > known.Warps.size())
      throw std::invalid_argument("known warps whose starts run past their warps");
    for (std::size_t k = from; k < to; ++k) {
      const std::int32_t target = known.Warps[k];
      if (target < 1 || target > count || target == sector) continue;
      if (taken_by[At(target)] == sector) continue;
      taken_by[At(target)] = sector;
      out_.push_back(target);
    }
    out_start_[At(sector) + 1] = static_cast<std::int32_t>(out_.size());
  }
}

void KnownGraph::MakeWarpsIn() const {
  const int count = SectorCount();
  in_start_.assign(At(count) + 2, 0);
  for (const std::int32_t to : out_) ++in_start_[At(to) + 1];
  for (int sector = 1; sector <= count; ++sector)
    in_start_[At(sector) + 1] += in_start_[At(sector)];
  in_.resize(out_.size());
  // Sectors are taken in ascending order, so each list of warps in comes out ascending.
  std::vector<std::int32_t> next(in_start_.begin(), in_start_.end() - 1);
  for (int sector = 1; sector <= count; ++sector)
    for (const std::int32_t to : WarpsOut(sector))
      in_[static_cast<std::size_t>(next[At(to)]++)] = sector;
}

std::span<const std::int32_t> KnownGraph::WarpsOut(int sector) const {
  const auto from = static_cast<std::size_t>(out_start_.at(At(sector)));
  const auto to = static_cast<std::size_t>(out_start_.at(At(sector) + 1));
  return std::span(out_).subspan(from, to - from);
}

std::span<const std::int32_t> KnownGraph::WarpsIn(int sector) const {
  if (in_start_.empty()) MakeWarpsIn();
  const auto from = static_cast<std::size_t>(in_start_.at(At(sector)));
  const auto to = static_cast<std::size_t>(in_start_.at(At(sector) + 1));
  return std::span(in_).subspan(from, to - from);
}

bool KnownGraph::HasWarp(int from, int to) const {
  const auto warps = WarpsOut(from);
  return std::find(warps.begin(), warps.end(), to) != warps.end();
}

}  // namespace quarnel
