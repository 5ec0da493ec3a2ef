// Where each sector stands on the page. The first layout of a map is Graphviz's (slow for
// a large map, so done once); after it a sector that joins the map is placed beside the
// known neighbours it already has, and no sector placed before ever moves.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace quarnel {

struct Point {
  double X = 0;
  double Y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Positions by sector number, in points.
using Positions = std::map<int, Point>;

// The sectors to place, ascending, and the warps between them (each pair once is enough).
struct LayoutGraph {
  std::vector<int> Nodes;
  std::vector<std::pair<int, int>> Edges;
};

// Lays out a whole graph from nothing: a position for each node.
using FirstLayout = std::function<Positions(const LayoutGraph&)>;

// Gives every node of the graph that has no position one, and returns how many it placed.
// With no position at all yet, `first` lays out the whole graph. Otherwise (and for any
// node `first` left out) a node goes a warp's length from its placed neighbours, where
// it has the most room from the other nodes; one with no placed neighbour at all (a part of the map
// not linked to the rest yet) goes in rows to the right of everything.
int PlaceNewNodes(Positions& positions, const LayoutGraph& graph, const FirstLayout& first);

// A warp's usual length in the positions (the median over the graph's placed edges), or
// 72 points when there is none to measure.
double WarpLength(const Positions& positions, const LayoutGraph& graph);

}  // namespace quarnel
