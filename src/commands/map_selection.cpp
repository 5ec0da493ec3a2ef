#include "commands/map_selection.h"

#include <algorithm>
#include <deque>

#include "commands/routes.h"
#include "commands/sector_format.h"

namespace quarnel {

namespace {

bool IsKnown(std::span<const SectorRecord> records, int sector) {
  return StateOf(records[static_cast<std::size_t>(sector - 1)]) != SectorState::Unknown;
}

// The marked sectors that the database knows, and the ones that must stay regardless.
std::vector<int> DrawnSectors(std::span<const SectorRecord> records,
                              const std::vector<bool>& marked, std::span<const int> always) {
  std::vector<int> sectors;
  for (int sector = 1; sector <= kSectorCount; ++sector) {
    const bool kept = std::find(always.begin(), always.end(), sector) != always.end();
    if (marked[static_cast<std::size_t>(sector)] && (kept || IsKnown(records, sector))) {
      sectors.push_back(sector);
    }
  }
  return sectors;
}

}  // namespace

KnownHops SearchKnownHops(const KnownGraph& graph, int start, int max_hops) {
  KnownHops result{std::vector<int>(kSectorCount + 1, -1), std::vector<int>(kSectorCount + 1, 0)};
  std::deque<int> queue{start};
  result.Hops[static_cast<std::size_t>(start)] = 0;
  while (!queue.empty()) {
    const int sector = queue.front();
    queue.pop_front();
    const int hops = result.Hops[static_cast<std::size_t>(sector)];
    if (hops >= max_hops) continue;
    for (const std::int16_t next : graph.WarpsOut(sector)) {
      const auto at = static_cast<std::size_t>(next);
      if (result.Hops[at] >= 0) continue;
      result.Hops[at] = hops + 1;
      result.From[at] = sector;
      queue.push_back(next);
    }
  }
  return result;
}

MapSelection WholeMapSelection(std::span<const SectorRecord> records) {
  const std::vector<bool> every(kSectorCount + 1, true);
  return {DrawnSectors(records, every, {}), {}, MapLayout::Whole};
}

MapSelection AroundSelection(std::span<const SectorRecord> records, const KnownGraph& graph,
                             int centre, int depth) {
  const KnownHops search = SearchKnownHops(graph, centre, depth);
  std::vector<bool> near(kSectorCount + 1, false);
  for (int sector = 1; sector <= kSectorCount; ++sector) {
    near[static_cast<std::size_t>(sector)] = search.Hops[static_cast<std::size_t>(sector)] >= 0;
  }
  const int ends[] = {centre};
  return {DrawnSectors(records, near, ends), {}, MapLayout::Local};
}

std::optional<MapSelection> PathSelection(std::span<const SectorRecord> records,
                                          const KnownGraph& graph, int from, int to) {
  // The path command's own route, so that the picture shows the path it prints.
  std::optional<Route> route = ShortestRoute(graph, from, to, SectorSet{});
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
  const int ends[] = {from, to};
  return MapSelection{DrawnSectors(records, near, ends), std::move(path), MapLayout::Local};
}

}  // namespace quarnel
