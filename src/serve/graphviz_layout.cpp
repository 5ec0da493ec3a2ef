#include "serve/graphviz_layout.h"

#include <memory>
#include <sstream>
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

using Context = std::unique_ptr<GVC_t, decltype(&::gvFreeContext)>;
using Graph = std::unique_ptr<Agraph_t, decltype(&::agclose)>;

Graph BuildGraph(const GraphvizCalls& gv, const LayoutGraph& layout) {
  char name[] = "map";
  Graph graph(gv.agopen(name, *gv.Agundirected, nullptr), gv.agclose);
  gv.agattr(graph.get(), AGRAPH, Text("overlap"), Text("prism"));
  gv.agattr(graph.get(), AGNODE, Text("shape"), Text("point"));
  gv.agattr(graph.get(), AGNODE, Text("width"), Text("0.3"));
  std::unordered_map<int, Agnode_t*> nodes;
  for (int sector : layout.Nodes) {
    std::string id = std::to_string(sector);
    nodes[sector] = gv.agnode(graph.get(), id.data(), 1);
  }
  for (auto [a, b] : layout.Edges) {
    auto from = nodes.find(a), to = nodes.find(b);
    if (a != b && from != nodes.end() && to != nodes.end())
      gv.agedge(graph.get(), from->second, to->second, nullptr, 1);
  }
  return graph;
}

// "node NAME X Y WIDTH HEIGHT ..." lines, X and Y in inches.
Positions ReadPlain(const std::string& plain) {
  Positions positions;
  std::istringstream lines(plain);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    int sector = 0;
    double x = 0, y = 0;
    if (words >> word && word == "node" && words >> sector >> x >> y)
      positions[sector] = {x * 72, -y * 72};  // the page's y grows downwards
  }
  return positions;
}

std::string LayOut(const GraphvizCalls& gv, const LayoutGraph& layout) {
  const Context context(gv.gvContext(), gv.gvFreeContext);
  if (!context) throw GraphvizLayoutError("Graphviz could not start");
  const Graph graph = BuildGraph(gv, layout);
  const char* engine = layout.Nodes.size() > kNeatoMostNodes ? "sfdp" : "neato";
  if (gv.gvLayout(context.get(), graph.get(), engine) != 0)
    throw GraphvizLayoutError(std::string("Graphviz could not lay out the map with ") + engine);
  char* data = nullptr;
  unsigned int length = 0;
  const int status = gv.gvRenderData(context.get(), graph.get(), "plain", &data, &length);
  std::string plain = status == 0 && data != nullptr ? std::string(data, length) : std::string();
  if (data != nullptr) gv.gvFreeRenderData(data);
  gv.gvFreeLayout(context.get(), graph.get());
  if (status != 0) throw GraphvizLayoutError("Graphviz could not give the map's positions");
  return plain;
}

}  // namespace

Positions GraphvizLayout(const LayoutGraph& graph) {
  if (graph.Nodes.empty()) return {};
  const GraphvizCalls& calls = LoadedGraphviz();
  const agerrlevel_t previous = calls.agseterr(AGMAX);  // its warnings are not the player's
  try {
    Positions positions = ReadPlain(LayOut(calls, graph));
    calls.agseterr(previous);
    return positions;
  } catch (...) {
    calls.agseterr(previous);
    throw;
  }
}

}  // namespace quarnel
