// Which sectors a map picture shows: the whole known universe, the sectors within some
// known hops of one sector either way, or a shortest known path with the sectors next to
// it. A picture holds the sectors the database knows (complete or seen), and the sector it
// is drawn around or the ends of its path even when they were never seen; those are its
// marked sectors.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "map/known_graph.h"
#include "map/routes.h"

namespace quarnel {

struct MapSelection {
  std::vector<int> Sectors;  // ascending
  std::vector<int> Path;     // FROM .. TO when a path is drawn, else empty
  std::vector<int> Marked;   // the centre, or FROM and TO; empty for the whole map
};

// Every complete and seen sector.
MapSelection WholeMapSelection(const KnownGraph& graph);

// The known sectors within depth hops of centre, over known warps followed either way (out
// of a sector, and back along a warp that leads into it), and centre itself.
MapSelection AroundSelection(const KnownGraph& graph, int centre, int depth);

// The shortest known path from one sector to another that enters no avoided sector (the
// path command's route), the known sectors one hop from it (either way), and its ends;
// none when no such path leads there.
std::optional<MapSelection> PathSelection(const KnownGraph& graph, int from, int to,
                                          const SectorSet& avoid = {});

// The hops from start to every sector over the known warps taken either way, at most
// max_hops; index 1 to the sector count, -1 where not reached.
std::vector<int> HopsEitherWay(const KnownGraph& graph, int start, int max_hops);

}  // namespace quarnel
