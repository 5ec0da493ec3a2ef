// Which sectors a map picture shows: the whole known universe, the sectors within some
// known hops of one sector, or a shortest known path with the sectors next to it. A picture
// holds the sectors the database knows (complete or seen), and the sector it is drawn
// around or the ends of its path even when they were never seen.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "commands/known_graph.h"
#include "database/sector_record.h"

namespace quarnel {

enum class MapLayout { Whole, Local };  // sfdp for the whole universe, neato for a part

struct MapSelection {
  std::vector<int> Sectors;  // ascending
  std::vector<int> Path;     // FROM .. TO when a path is drawn, else empty
  MapLayout Layout = MapLayout::Whole;
};

// Every complete and seen sector.
MapSelection WholeMapSelection(std::span<const SectorRecord> records);

// The known sectors within depth hops of centre (over known warps out), and centre itself.
MapSelection AroundSelection(std::span<const SectorRecord> records, const KnownGraph& graph,
                             int centre, int depth);

// The shortest known path from one sector to another, the known sectors one hop from it
// (either way), and its ends; none when no known path leads there.
std::optional<MapSelection> PathSelection(std::span<const SectorRecord> records,
                                          const KnownGraph& graph, int from, int to);

// The sectors reached from start by breadth first search over the known warps, each
// sector's warps in slot order, with at most max_hops hops; each with the hops it took
// (hops[s], -1 where not reached) and the sector it was first reached from.
struct KnownHops {
  std::vector<int> Hops;  // index 1..4000
  std::vector<int> From;  // index 1..4000; 0 for start and the sectors not reached
};
KnownHops SearchKnownHops(const KnownGraph& graph, int start, int max_hops);

}  // namespace quarnel
