// Routes over the known graph: the fewest hops between two sectors, every such route, the
// nearest sectors of a kind, dead ends and one-way warps. Pure functions of the graph with
// deterministic answers: the search is breadth first with each sector's warps in slot
// order, and ties between sectors go to the lower number.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "map/known_graph.h"

namespace quarnel {

// The sectors of a route, from its start to its end; hops are its size less one.
using Route = std::vector<int>;

// Sectors a route never enters.
class SectorSet {
 public:
  void Add(int sector);                // 1 or more
  void AddRange(int first, int last);  // both ends included
  bool Contains(int sector) const;

 private:
  std::vector<bool> in_;  // grows with the highest sector added
};

// Sector numbers and ranges separated by commas: "12,300-310". Throws
// std::invalid_argument, saying what is wrong, for an empty item, a number outside 1 to
// `most` (a universe's sector count) or a range whose end lies below its start.
SectorSet ParseSectorList(std::string_view text, int most);
// The same, adding the sectors to `set`.
void AddSectorList(SectorSet& set, std::string_view text, int most);

// The first route of fewest hops that the breadth-first search finds, or none. A route
// from a sector to itself is that sector alone.
std::optional<Route> ShortestRoute(const KnownGraph& graph, int from, int to,
                                   const SectorSet& avoid);

inline constexpr std::size_t kMostRoutes = 1000;

struct ShortestRoutes {
  std::vector<Route> Routes;  // ascending by their sector sequences
  bool Stopped = false;       // there are more than `most`
};
// Every route of fewest hops, at most `most` of them. The search walks only the warps
// that lie on some shortest route, in ascending order, so its cost grows with the routes
// it returns and not with how many there are.
ShortestRoutes AllShortestRoutes(const KnownGraph& graph, int from, int to, const SectorSet& avoid,
                                 std::size_t most = kMostRoutes);

struct NearTarget {
  int Sector = 0;
  int Hops = 0;
  Route Way;  // the route the breadth-first search found
};
// The `count` reachable sectors nearest to `from` for which is_target holds, by hops and
// then by sector number; `from` itself counts, with 0 hops.
std::vector<NearTarget> Nearest(const KnownGraph& graph, int from,
                                const std::function<bool(int)>& is_target, std::size_t count,
                                const SectorSet& avoid);

struct DeadEnd {
  int Sector = 0;
  int Warp = 0;
};
// Complete sectors with exactly one known warp out, ascending.
std::vector<DeadEnd> DeadEnds(const KnownGraph& graph);

// The known warps out of sector whose target is complete and has no warp back, in slot
// order.
std::vector<int> OneWayWarps(const KnownGraph& graph, int sector);

// For each of `sectors` (1 to the count), the sectors whose known warps lead to it,
// ascending: what WarpsIn tells, from one walk of the warps out. For a few sectors that
// costs less than the lists WarpsIn makes for all of them.
std::vector<std::vector<int>> WarpsInto(const KnownGraph& graph, std::span<const int> sectors);

}  // namespace quarnel
