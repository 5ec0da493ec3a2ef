#include "serve/graphviz_layout.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "commands/graphviz_calls.h"

namespace quarnel {

namespace {

constexpr const char* kAdvice =
    "Graphviz's library cannot be loaded for the map's layout (Debian: libgvc6 and graphviz)";

const GraphvizCalls& LoadedGraphviz() {
  try {
    return Graphviz();
  } catch (const GraphvizUnavailable& unavailable) {
    throw GraphvizLayoutError(std::string(kAdvice) + ": " + unavailable.Reason());
  }
}

char* Text(const char* text) {
  return const_cast<char*>(text);
}

// One context for the life of the process, never freed: Graphviz's text measurer keeps a
// pointer into the context's font table from one layout to the next, which freeing the
// context would leave dangling for the next layout.
GVC_t* SharedContext(const GraphvizCalls& gv) {
  static GVC_t* const context = gv.gvContext();
  return context;
}

using Graph = std::unique_ptr<Agraph_t, decltype(&::agclose)>;

// Nodes the size of the page's circles and some room, and the graph's attributes. The
// nodes have no text, which Graphviz would otherwise measure in its font for every one.
Graph BuildGraph(const GraphvizCalls& gv, const LayoutGraph& layout, const LayoutSettings& settings,
                 std::vector<std::pair<int, Agnode_t*>>& made) {
  char name[] = "map";
  Graph graph(gv.agopen(name, *gv.Agundirected, nullptr), gv.agclose);
  for (const auto& [attribute, value] : settings.Attributes)
    gv.agattr(graph.get(), AGRAPH, Text(attribute.c_str()), Text(value.c_str()));
  gv.agattr(graph.get(), AGNODE, Text("shape"), Text("point"));
  gv.agattr(graph.get(), AGNODE, Text("width"), Text("0.3"));
  gv.agattr(graph.get(), AGNODE, Text("label"), Text(""));
  std::unordered_map<int, Agnode_t*> nodes;
  made.reserve(layout.Nodes.size());
  for (int sector : layout.Nodes) {
    std::string id = std::to_string(sector);
    Agnode_t* node = gv.agnode(graph.get(), id.data(), 1);
    nodes[sector] = node;
    made.emplace_back(sector, node);
  }
  for (auto [a, b] : layout.Edges) {
    auto from = nodes.find(a), to = nodes.find(b);
    if (a != b && from != nodes.end() && to != nodes.end())
      gv.agedge(graph.get(), from->second, to->second, nullptr, 1);
  }
  return graph;
}

// The positions are read from the laid-out nodes rather than from a rendering, which would
// cost a pass over every node and edge to print them and another to read them back.
Positions LayOut(const GraphvizCalls& gv, const LayoutGraph& layout,
                 const LayoutSettings& settings) {
  GVC_t* context = SharedContext(gv);
  if (context == nullptr) throw GraphvizLayoutError("Graphviz could not start");
  std::vector<std::pair<int, Agnode_t*>> nodes;
  const Graph graph = BuildGraph(gv, layout, settings, nodes);
  if (gv.gvLayout(context, graph.get(), settings.Engine.c_str()) != 0)
    throw GraphvizLayoutError("Graphviz could not lay out the map with " + settings.Engine);
  Positions positions;
  for (auto [sector, node] : nodes) {
    const pointf at = ND_coord(node);
    positions.emplace_hint(positions.end(), sector, Point{at.x, -at.y});  // y grows downwards
  }
  gv.gvFreeLayout(context, graph.get());
  return positions;
}

}  // namespace

// Removing the overlaps ("prism") is most of sfdp's time on a large map: with all its
// attempts, four fifths of the 20,000 sectors' layout, most of it in the last attempts,
// which move nodes by fractions of a point. Twenty leave every node apart at the size of
// the page's circles and the map's shape as it was. The far forces' coarser approximation
// ("fast") takes a third less time for the same look, and the page draws its own straight
// lines, so the edges are never routed ("none"). Both engines start from a fixed seed:
// the same map gives the same layout.
LayoutSettings LayoutSettingsFor(std::size_t nodes) {
  if (nodes > kNeatoMostNodes)
    return {"sfdp", {{"overlap", "prism20"}, {"quadtree", "fast"}, {"splines", "none"}}};
  return {"neato", {{"overlap", "prism"}, {"splines", "none"}}};
}

Positions GraphvizLayout(const LayoutGraph& graph) {
  return GraphvizLayoutWith(graph, LayoutSettingsFor(graph.Nodes.size()));
}

Positions GraphvizLayoutWith(const LayoutGraph& graph, const LayoutSettings& settings) {
  if (graph.Nodes.empty()) return {};
  const GraphvizCalls& calls = LoadedGraphviz();
  const agerrlevel_t previous = calls.agseterr(AGMAX);  // its warnings are not the player's
  try {
    Positions positions = LayOut(calls, graph, settings);
    calls.agseterr(previous);
    return positions;
  } catch (...) {
    calls.agseterr(previous);
    throw;
  }
}

}  // namespace quarnel
