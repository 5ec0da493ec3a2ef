// The map as a route finder sees it: the warps a database knows for certain, over any
// number of sectors. Only the warps the database gives as known count (a classic file's
// complete sectors, slots in order), each a sector from 1 to the count other than the
// sector itself, each target once.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "database/map_database.h"

namespace quarnel {

class KnownGraph {
 public:
  // Takes the known warps over: what the database handed out becomes the graph's own lists
  // (a copy only where the caller keeps its own). Starts that do not rise from 0 to at
  // most the warps' end are std::invalid_argument.
  explicit KnownGraph(KnownWarps known);
  // The graph of the views, sector n at n - 1.
  explicit KnownGraph(std::span<const SectorView> sectors);

  int SectorCount() const { return static_cast<int>(states_.size()); }
  // The known warps out of sector (1 to the count), in the order the database gives them.
  std::span<const std::int32_t> WarpsOut(int sector) const;
  // The sectors whose known warps lead to sector, ascending. The lists are made at the
  // first call: most commands walk only the warps out. Not safe to make from two threads.
  std::span<const std::int32_t> WarpsIn(int sector) const;
  bool HasWarp(int from, int to) const;
  KnownState StateOf(int sector) const { return states_.at(At(sector) - 1); }
  bool IsComplete(int sector) const { return StateOf(sector) == KnownState::Complete; }

 private:
  static std::size_t At(int sector) { return static_cast<std::size_t>(sector); }
  void MakeWarpsIn() const;

  std::vector<KnownState> states_;  // sector n at n - 1
  // All sectors' lists one after another, as the database hands them over: those of
  // sector n stand from out_start_[n - 1] up to out_start_[n]. One block rather than a
  // list per sector, since the commands build the graph afresh on every run.
  std::vector<std::int32_t> out_start_, out_;
  mutable std::vector<std::int32_t> in_start_, in_;  // empty until WarpsIn is asked
};

}  // namespace quarnel
