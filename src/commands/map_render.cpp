#include "commands/map_render.h"

#include <cgraph.h>
#include <gvc.h>

#include <memory>
#include <string_view>
#include <vector>

namespace quarnel {

namespace {

// Graphviz reports through one process-wide callback without a context argument, so what
// it says during a call is gathered here, and only while a Messages object lives.
std::string* gathered_messages = nullptr;

int GatherMessage(char* text) {
  if (gathered_messages != nullptr && text != nullptr) *gathered_messages += text;
  return 0;
}

// Errors only (no warnings), gathered for the call; the previous handler and level return
// at the end of the call.
class Messages {
 public:
  Messages() : previous_level_(agseterr(AGERR)), previous_handler_(agseterrf(GatherMessage)) {
    gathered_messages = &text_;
  }
  ~Messages() {
    gathered_messages = nullptr;
    agseterrf(previous_handler_);
    agseterr(previous_level_);
  }
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  std::string Text() const {
    std::string text = text_;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.empty() ? "no reason given" : text;
  }

 private:
  agerrlevel_t previous_level_;
  agusererrf previous_handler_;
  std::string text_;
};

struct ContextFree {
  void operator()(GVC_t* context) const { gvFreeContext(context); }
};
struct GraphClose {
  void operator()(Agraph_t* graph) const { agclose(graph); }
};
using Context = std::unique_ptr<GVC_t, ContextFree>;
using Graph = std::unique_ptr<Agraph_t, GraphClose>;

// cgraph takes names and values as char* but copies them.
char* Text(const std::string& text) {
  return const_cast<char*>(text.c_str());
}

void Declare(Agraph_t* graph, int kind, const MapAttributes& defaults) {
  for (const MapAttribute& attribute : defaults) {
    agattr(graph, kind, Text(attribute.Name), Text(attribute.Value));
  }
}

void Set(Agraph_t* graph, void* object, const MapAttribute& attribute) {
  if (!attribute.Html) {
    agsafeset(object, Text(attribute.Name), Text(attribute.Value), Text(""));
    return;
  }
  char* html = agstrdup_html(graph, Text(attribute.Value));
  agsafeset(object, Text(attribute.Name), html, Text(""));
  agstrfree(graph, html);
}

Graph BuildGraph(const MapGraph& map) {
  char name[] = "Quarnel map";
  Graph graph(agopen(name, Agdirected, nullptr));
  Declare(graph.get(), AGNODE, map.NodeDefaults);
  Declare(graph.get(), AGEDGE, map.EdgeDefaults);
  for (const MapAttribute& attribute : map.GraphAttributes)
    Set(graph.get(), graph.get(), attribute);

  std::vector<Agnode_t*> nodes(kSectorCount + 1, nullptr);
  for (const MapNode& node : map.Nodes) {
    Agnode_t* made = agnode(graph.get(), Text(node.Description), 1);
    for (const MapAttribute& attribute : node.Attributes) Set(graph.get(), made, attribute);
    nodes[static_cast<std::size_t>(node.Sector)] = made;
  }
  for (const MapEdge& edge : map.Edges) {
    Agedge_t* made = agedge(graph.get(), nodes[static_cast<std::size_t>(edge.From)],
                            nodes[static_cast<std::size_t>(edge.To)], nullptr, 1);
    for (const MapAttribute& attribute : edge.Attributes) Set(graph.get(), made, attribute);
  }
  return graph;
}

// The layout lives in the graph until gvFreeLayout, which must run before the graph closes.
class Layout {
 public:
  Layout(GVC_t* context, Agraph_t* graph, const std::string& engine, const Messages& messages)
      : context_(context), graph_(graph) {
    if (gvLayout(context_, graph_, engine.c_str()) != 0) {
      throw MapRenderError("Graphviz could not lay out the map with " + engine + ": " +
                           messages.Text());
    }
  }
  ~Layout() { gvFreeLayout(context_, graph_); }
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

 private:
  GVC_t* context_;
  Agraph_t* graph_;
};

struct FormatName {
  PictureFormat Format;
  const char* Graphviz;  // format:renderer as gvRenderData takes it
  const char* Missing;   // what a failure most likely means
};
constexpr FormatName kFormats[] = {
    {PictureFormat::Svg, "svg", "Graphviz's SVG renderer is missing"},
    {PictureFormat::Png, "png:cairo",
     "PNG needs Graphviz's cairo renderer (Debian: the graphviz package); write .svg instead"},
};

const FormatName& NameOf(PictureFormat format) {
  for (const FormatName& name : kFormats) {
    if (name.Format == format) return name;
  }
  return kFormats[0];
}

std::string Render(GVC_t* context, Agraph_t* graph, PictureFormat format,
                   const Messages& messages) {
  const FormatName& name = NameOf(format);
  char* data = nullptr;
  unsigned int length = 0;
  const int status = gvRenderData(context, graph, name.Graphviz, &data, &length);
  std::string bytes = status == 0 && data != nullptr ? std::string(data, length) : std::string();
  if (data != nullptr) gvFreeRenderData(data);
  if (status != 0) throw MapRenderError(std::string(name.Missing) + ": " + messages.Text());
  return bytes;
}

}  // namespace

std::string RenderMapPicture(const MapGraph& graph, PictureFormat format) {
  const Messages messages;
  const Context context(gvContext());
  if (!context) throw MapRenderError("Graphviz could not start: " + messages.Text());
  const Graph built = BuildGraph(graph);
  const Layout layout(context.get(), built.get(), graph.Layout, messages);
  return Render(context.get(), built.get(), format, messages);
}

}  // namespace quarnel
