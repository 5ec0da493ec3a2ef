/*
 * Judges sectors by the facts of their last display, and a finished route's steps by the marks on
 * its known warps. AddHazards collects what IsHazard accepts into a set that a route search can
 * take as its sectors to avoid.
 */
#include "map/route_facts.h"

#include <algorithm>
#include <string_view>

namespace quarnel {

namespace {

// The display names the player's own fighters so.
constexpr std::string_view kYours = "yours";

}  // namespace

bool IsHazard(const SectorView& sector) {
  if (!sector.Later) return false;
  const LaterSectorFacts& later = *sector.Later;
  return (later.SectorFighters && later.SectorFighters->Count > 0 &&
          later.SectorFighters->Owner != kYours) ||
         (later.Mines && *later.Mines > 0) || (later.NavHaz && *later.NavHaz > 0);
}

void AddHazards(SectorSet& set, std::span<const SectorView> sectors, std::span<const int> keep) {
  for (const SectorView& sector : sectors)
    if (IsHazard(sector) && std::find(keep.begin(), keep.end(), sector.Sector) == keep.end())
      set.Add(sector.Sector);
}

std::vector<bool> PlotOnlySteps(const KnownWarps& known, const Route& route) {
  std::vector<bool> steps;
  for (std::size_t i = 1; i < route.size(); ++i) {
    const int from = route[i - 1], to = route[i];
    bool plot_only = false;
    if (from >= 1 && from <= known.SectorCount()) {
      // Where the sector's warps begin among those of all sectors, since IsPlotOnly takes that
      // overall index and not the slot.
      const auto first = static_cast<std::size_t>(known.Start[static_cast<std::size_t>(from - 1)]);
      const std::span<const std::int32_t> warps = known.WarpsOf(from);
      bool plotted = false, other = false;
      for (std::size_t w = 0; w < warps.size(); ++w) {
        if (warps[w] != to) continue;
        (known.IsPlotOnly(first + w) ? plotted : other) = true;
      }
      // The same target can stand in several slots: one plotted and one not gives false, as does
      // no matching warp.
      plot_only = plotted && !other;
    }
    steps.push_back(plot_only);
  }
  return steps;
}

}  // namespace quarnel
