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
  std::int32_t* const warps = out_.data();
  const auto warp_count = static_cast<std::int64_t>(out_.size());
  std::int32_t from = 0;
  std::int32_t kept = 0;
  for (int sector = 1; sector <= count; ++sector) {
    const std::int32_t to = out_start_[At(sector)];
    if (to < from || to > warp_count)
      throw std::invalid_argument("known warps whose starts run past their warps");
    for (std::int32_t k = from; k < to; ++k) {
      const std::int32_t target = warps[k];
      // One comparison for both ends: a target below 1 wraps past the count.
      if (static_cast<std::uint32_t>(target - 1) >= static_cast<std::uint32_t>(count) ||
          target == sector || taken_by[At(target)] == sector)
        continue;
      taken_by[At(target)] = sector;
      warps[kept++] = target;
    }
    out_start_[At(sector)] = kept;
    from = to;
  }
  out_.resize(At(kept));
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
  std::int32_t* const mark = in_start_.data();
  std::int32_t* const in = in_.data();
  for (int sector = count; sector >= 1; --sector)
    for (std::int32_t k = out_start_[At(sector) - 1]; k < out_start_[At(sector)]; ++k)
      in[--mark[out_[At(k)]]] = sector;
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
