#include "map/known_graph.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quarnel {

KnownGraph::KnownGraph(std::span<const SectorView> sectors) : KnownGraph(KnownWarpsOf(sectors)) {}

KnownGraph::KnownGraph(KnownWarps known)
    : states_(std::move(known.States)),
      out_start_(std::move(known.Start)),
      out_(std::move(known.Warps)) {
  const int count = SectorCount();
  if (out_start_.size() != At(count) + 1 || out_start_.front() != 0)
    throw std::invalid_argument("known warps whose starts do not match their sectors");
  // The lists are filtered where they stand: what is kept never moves past what is still
  // to be read, so the database's block becomes the graph's without a second one. The
  // sector whose list last took each target: a target taken twice from one sector is seen
  // at once, without a search of the list so far. Building the graph is most of what a
  // route query costs.
  std::vector<std::int32_t> taken_by(At(count) + 1, 0);
  std::int32_t from = 0;
  std::size_t kept = 0;
  for (int sector = 1; sector <= count; ++sector) {
    const std::int32_t to = out_start_[At(sector)];
    if (to < from || static_cast<std::size_t>(to) > out_.size())
      throw std::invalid_argument("known warps whose starts run past their warps");
    for (auto k = static_cast<std::size_t>(from); k < static_cast<std::size_t>(to); ++k) {
      const std::int32_t target = out_[k];
      if (target < 1 || target > count || target == sector) continue;
      if (taken_by[At(target)] == sector) continue;
      taken_by[At(target)] = sector;
      out_[kept++] = target;
    }
    out_start_[At(sector)] = static_cast<std::int32_t>(kept);
    from = to;
  }
  out_.resize(kept);
}

void KnownGraph::MakeWarpsIn() const {
  const int count = SectorCount();
  // Counted into each target's slot and summed, in_start_[n] is where sector n's list
  // ends; each warp then steps its target's mark back as it is placed, so the marks end
  // where the lists start. Sectors are taken in descending order, so each list comes out
  // ascending.
  in_start_.assign(At(count) + 2, 0);
  for (const std::int32_t to : out_) ++in_start_[At(to)];
  for (int sector = 1; sector <= count; ++sector)
    in_start_[At(sector)] += in_start_[At(sector) - 1];
  in_start_[At(count) + 1] = static_cast<std::int32_t>(out_.size());
  in_.resize(out_.size());
  for (int sector = count; sector >= 1; --sector)
    for (const std::int32_t to : WarpsOut(sector))
      in_[static_cast<std::size_t>(--in_start_[At(to)])] = sector;
}

std::span<const std::int32_t> KnownGraph::WarpsOut(int sector) const {
  const auto from = static_cast<std::size_t>(out_start_.at(At(sector) - 1));
  const auto to = static_cast<std::size_t>(out_start_.at(At(sector)));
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
