// The first layout of a map, by Graphviz's library opened while the server runs (never a
// process of its own): sfdp for a large map, neato for a small one, the positions read
// from the laid-out graph itself.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "serve/map_layout.h"

namespace quarnel {

// Above this many sectors the map is laid out with sfdp, which takes seconds where neato
// would take minutes.
inline constexpr std::size_t kNeatoMostNodes = 300;

// A Graphviz engine and the graph attributes it lays out with.
struct LayoutSettings {
  std::string Engine;
  std::vector<std::pair<std::string, std::string>> Attributes;
};

// The server's settings for a map of this many sectors.
LayoutSettings LayoutSettingsFor(std::size_t nodes);

// Graphviz could not be loaded or could not lay out the map; the text says why.
class GraphvizLayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every node's position, in points, with the server's settings or with those given. Not
// for several threads at once.
Positions GraphvizLayout(const LayoutGraph& graph);
Positions GraphvizLayoutWith(const LayoutGraph& graph, const LayoutSettings& settings);

}  // namespace quarnel
