#include "commands/map_selection.h"

#include <algorithm>
#include <deque>

#include "commands/sector_format.h"

namespace quarnel {

namespace {

bool IsKnown(std::span<const SectorRecord> records, int sector) {
  return StateOf(records[static_cast<std::size_t>(sector - 1)]) != SectorState::Unknown;
}

// The marked sectors that the database knows, and the ones that must stay regardless.
std::vector<int> DrawnSectors(std::span<const SectorRecord> records, const std::vector<bool>& near,
                              std::span<const int> always) {
  std::vector<int> sectors;
  for (int sector = 1; sector <= kSectorCount; ++sector) {
    const bool kept = std::find(always.begin(), always.end(), sector) != always.end();
    if (near[static_cast<std::size_t>(sector)] && (kept || IsKnown(records, sector))) {
      sectors.push_back(sector);
    }
  }
  return sectors;
}

}  // namespace

std::vector<int> HopsEitherWay(const KnownGraph& graph, int start, int max_hops) {
  std::vector<int> hops(kSectorCount + 1, -1);
  std::deque<int> queue{start};
  hops[static_cast<std::size_t>(start)] = 0;
  const auto reach = [&](std::span<const std::int16_t> next, int from_hops) {
    for (const std::int16_t sector : next) {
      const auto at = static_cast<std::size_t>(sector);
      if (hops[at] >= 0) continue;
      hops[at] = from_hops + 1;
      queue.push_back(sector);
    }
  };
  while (!queue.empty()) {
    const int sector = queue.front();
    queue.pop_front();
    const int from_hops = hops[static_cast<std::size_t>(sector)];
    if (from_hops >= max_hops) continue;
    reach(graph.WarpsOut(sector), from_hops);
    reach(graph.WarpsIn(sector), from_hops);
  }
  return hops;
}

MapSelection WholeMapSelection(std::span<const SectorRecord> records) {
  const std::vector<bool> every(kSectorCount + 1, true);
  return {DrawnSectors(records, every, {}), {}, {}};
}

MapSelection AroundSelection(std::span<const SectorRecord> records, const KnownGraph& graph,
                             int centre, int depth) {
  const std::vector<int> hops = HopsEitherWay(graph, centre, depth);
  std::vector<bool> near(kSectorCount + 1, false);
  for (std::size_t sector = 1; sector < hops.size(); ++sector) near[sector] = hops[sector] >= 0;
  return {DrawnSectors(records, near, std::span(&centre, 1)), {}, {centre}};
}

std::optional<MapSelection> PathSelection(std::span<const SectorRecord> records,
                                          const KnownGraph& graph, int from, int to,
                                          const SectorSet& avoid) {
  // The path command's own route, so that the picture shows the path it prints.
  std::optional<Route> route = ShortestRoute(graph, from, to, avoid);
  if (!route) return std::nullopt;
  std::vector<int> path = std::move(*route);
  std::vector<bool> near(kSectorCount + 1, false);
  for (const int sector : path) {
    near[static_cast<std::size_t>(sector)] = true;
    for (const std::int16_t next : graph.WarpsOut(sector))
      near[static_cast<std::size_t>(next)] = true;
    for (const std::int16_t back : graph.WarpsIn(sector))
      near[static_cast<std::size_t>(back)] = true;
  }
  std::vector<int> ends = {from};
  if (to != from) ends.push_back(to);
  std::vector<int> sectors = DrawnSectors(records, near, ends);
  return MapSelection{std::move(sectors), std::move(path), std::move(ends)};
}

}  // namespace quarnel
