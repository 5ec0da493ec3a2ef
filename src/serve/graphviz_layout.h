// The first layout of a map, by Graphviz's library opened while the server runs (never a
// process of its own): sfdp for a large map, neato for a small one, the positions read
// back from Graphviz's plain output.
#pragma once

#include <stdexcept>

#include "serve/map_layout.h"

namespace quarnel {

// Above this many sectors the map is laid out with sfdp, which takes seconds where neato
// would take minutes.
inline constexpr std::size_t kNeatoMostNodes = 300;

// Graphviz could not be loaded or could not lay out the map; the text says why.
class GraphvizLayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every node's position, in points. Not for several threads at once.
Positions GraphvizLayout(const LayoutGraph& graph);

}  // namespace quarnel
