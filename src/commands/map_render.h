// The map picture drawn by Graphviz's own library (never a `dot` process): the graph built
// node by node with cgraph, laid out by the graph's layout engine, rendered as SVG or, with
// Graphviz's cairo renderer, as PNG (drawn as a BMP and compressed by map_png.h where it
// can be). Graphviz's libraries are opened at the first picture,
// not at the program's start. In the picture each node is named by its description,
// so that the SVG's <title> of a node, the tooltip a browser shows, says what it is.
#pragma once

#include <stdexcept>
#include <string>

#include "commands/map_graph.h"

namespace quarnel {

enum class PictureFormat { Svg, Png };

// Graphviz could not be loaded, or could not lay out or render the picture (a missing
// layout plugin or cairo renderer, say); the text says what it reported.
class MapRenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The picture's bytes. Graphviz keeps process-wide state (its error handler and level),
// which this sets for the call and puts back before it returns; not for several threads.
std::string RenderMapPicture(const MapGraph& graph, PictureFormat format);

}  // namespace quarnel
