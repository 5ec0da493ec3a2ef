// The map picture as a graph for Graphviz: one node a drawn sector (its number, its fill
// by port class, its tooltip), one line for a pair of warps both ways, one arrow for a
// warp known one way, the path highlighted, the centre or the path's ends ringed twice, a
// small open node for each never-seen sector a drawn complete sector leads to (where the
// map can grow), and a legend. The same graph becomes the DOT
// text of the export and of `map -o FILE.dot`, and the picture drawn through Graphviz's
// library (map_render.h).
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/map_database.h"
#include "map/known_graph.h"
#include "map/map_selection.h"

namespace quarnel {

// An attribute as Graphviz takes it; Html values are HTML-like labels (<...> in DOT).
struct MapAttribute {
  std::string Name;
  std::string Value;
  bool Html = false;
  friend bool operator==(const MapAttribute&, const MapAttribute&) = default;
};
using MapAttributes = std::vector<MapAttribute>;

// A node, like an edge, holds what its attributes are made from when they are written.
struct MapNode {
  int Sector = 0;
  bool Unexplored = false;  // a never-seen sector drawn only because a warp leads there
  // The sector's tooltip, plain UTF-8 text over several lines: the sector, its port name
  // and class, its warps.
  std::string Description;
  KnownState State = KnownState::Unknown;
  std::optional<int> PortClass;  // the class its fill shows, none without a port
  bool StarDock = false;
  bool OnPath = false;
  bool Marked = false;  // the centre or a path's end
};

// The node's attributes as Graphviz takes them, its tooltip apart: its label, id, class,
// fill and outline, and the looks of the StarDock, the path and a mark.
MapAttributes NodeAttributes(const MapNode& node);

// A line or arrow holds only what its attributes are made from when they are written: a
// whole map has six warps for each sector, and a list of texts for each would take most of
// the time of its export.
struct MapEdge {
  int From = 0;
  int To = 0;
  bool BothWays = false;  // drawn without arrows
  bool OnPath = false;
  bool ToUnexplored = false;
};

// The edge's attributes as Graphviz takes them: its id, class, tooltip, and the look of a
// pair, of the path and of a warp to an unexplored sector.
MapAttributes EdgeAttributes(const MapEdge& edge);

struct MapGraph {
  std::string Layout;  // the Graphviz layout engine: "sfdp" or "neato"
  MapAttributes GraphAttributes, NodeDefaults, EdgeDefaults;
  std::vector<MapNode> Nodes;  // the drawn sectors ascending, then the unexplored ascending
  std::vector<MapEdge> Edges;  // by the lower sector, then slot order
};

// The fills of the port classes 0 to 3 (the classic game's), 4 to 9 (the later game's,
// light enough for the black number on them and apart from the first four and each
// other), and of a sector without a port; the colours of the path and of the unexplored
// sectors. The StarDock is drawn as a star in its class's fill.
inline constexpr const char* kClassFills[10] = {"#F0E442", "#56B4E9", "#009E73", "#E69F00",
                                                "#CC79A7", "#A6CEE3", "#B2DF8A", "#FB9A99",
                                                "#CAB2D6", "#BF812D"};
inline constexpr const char* kNoPortFill = "#FFFFFF";
inline constexpr const char* kPathColour = "#D55E00";
inline constexpr const char* kUnexploredColour = "#777777";

// neato draws a part of the map best, but its time grows with the square of the nodes
// (measured by bench/map_bench: 0.3 s for 400, 0.7 s for 600, 1.3 s for 800, 3 s for 1200);
// sfdp lays out any part in a fraction of a second and the whole universe in about one.
inline constexpr std::size_t kNeatoUpTo = 600;
const char* LayoutFor(std::size_t nodes);

struct MapGraphOptions {
  bool Frontier = true;  // the unexplored sectors the drawn ones lead to
};

// `sectors` are the map's views, sector n at n - 1; `graph` their known graph.
MapGraph BuildMapGraph(std::span<const SectorView> sectors, const KnownGraph& graph,
                       const MapSelection& selection, const MapGraphOptions& options = {});

// A bitmap at most this many pixels on its longer side (Graphviz draws bitmaps at 96 dots
// an inch); a smaller picture keeps its size.
inline constexpr int kDefaultPictureSize = 4096;
void LimitPictureSize(MapGraph& graph, int pixels);

// The graph as DOT text: nodes named by their sector numbers, each with its description as
// its tooltip. WriteMapDot gives `write` the text a piece at a time, so that the text of a
// whole map (16 MB for 20,000 sectors) is never held at once.
void WriteMapDot(const MapGraph& graph, const std::function<void(std::string_view)>& write);
std::string MapDotText(const MapGraph& graph);

// A text as the value of a Graphviz tooltip: line ends as "\n", and a backslash as the
// full-width reverse solidus, since Graphviz reads a backslash there as the start of an
// escape ("\N" is the node's name) however it is written.
std::string TooltipValue(std::string_view text);

}  // namespace quarnel
