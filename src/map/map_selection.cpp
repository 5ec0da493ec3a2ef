#include "map/map_selection.h"

#include <algorithm>
#include <deque>

namespace quarnel {

namespace {

std::vector<bool> NoneNear(const KnownGraph& graph) {
  return std::vector<bool>(static_cast<std::size_t>(graph.SectorCount()) + 1, false);
}

// The marked sectors that the database knows, and the ones that must stay regardless.
std::vector<int> DrawnSectors(const KnownGraph& graph, const std::vector<bool>& near,
                              std::span<const int> always) {
  std::vector<int> sectors;
  for (int sector = 1; sector <= graph.SectorCount(); ++sector) {
    const bool kept = std::find(always.begin(), always.end(), sector) != always.end();
    const bool known = graph.StateOf(sector) != KnownState::Unknown;
    if (near[static_cast<std::size_t>(sector)] && (kept || known)) {
      sectors.push_back(sector);
    }
  }
  return sectors;
}

}  // namespace

std::vector<int> HopsEitherWay(const KnownGraph& graph, int start, int max_hops) {
  std::vector<int> hops(static_cast<std::size_t>(graph.SectorCount()) + 1, -1);
  std::deque<int> queue{start};
  hops[static_cast<std::size_t>(start)] = 0;
  const auto reach = [&](std::span<const std::int32_t> next, int from_hops) {
    for (const std::int32_t sector : next) {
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

MapSelection WholeMapSelection(const KnownGraph& graph) {
  const std::vector<bool> every(static_cast<std::size_t>(graph.SectorCount()) + 1, true);
  return {DrawnSectors(graph, every, {}), {}, {}};
}

MapSelection AroundSelection(const KnownGraph& graph, int centre, int depth) {
  const std::vector<int> hops = HopsEitherWay(graph, centre, depth);
  std::vector<bool> near = NoneNear(graph);
  for (std::size_t sector = 1; sector < hops.size(); ++sector) near[sector] = hops[sector] >= 0;
  return {DrawnSectors(graph, near, std::span(&centre, 1)), {}, {centre}};
}

std::optional<MapSelection> PathSelection(const KnownGraph& graph, int from, int to,
                                          const SectorSet& avoid) {
  // The path command's own route, so that the picture shows the path it prints.
  std::optional<Route> route = ShortestRoute(graph, from, to, avoid);
  if (!route) return std::nullopt;
  std::vector<int> path = std::move(*route);
  std::vector<bool> near = NoneNear(graph);
  for (const int sector : path) {
    near[static_cast<std::size_t>(sector)] = true;
    for (const std::int32_t next : graph.WarpsOut(sector))
      near[static_cast<std::size_t>(next)] = true;
    for (const std::int32_t back : graph.WarpsIn(sector))
      near[static_cast<std::size_t>(back)] = true;
  }
  std::vector<int> ends = {from};
  if (to != from) ends.push_back(to);
  std::vector<int> sectors = DrawnSectors(graph, near, ends);
  return MapSelection{std::move(sectors), std::move(path), std::move(ends)};
}

}  // namespace quarnel
