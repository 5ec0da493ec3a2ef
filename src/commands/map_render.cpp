#include "commands/map_render.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "commands/graphviz_calls.h"
#include "commands/map_png.h"

namespace quarnel {

namespace {

constexpr const char* kLibraryAdvice =
    "Graphviz's library cannot be loaded (Debian: the libgvc6 package); write .dot instead";

// Opened once, at the first picture; a failure throws and the next picture tries again.
const GraphvizCalls& LoadedGraphviz() {
  try {
    return Graphviz();
  } catch (const GraphvizUnavailable& unavailable) {
    throw MapRenderError(std::string(kLibraryAdvice) + ": " + unavailable.Reason());
  }
}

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
  explicit Messages(const GraphvizCalls& gv)
      : gv_(gv),
        previous_level_(gv.agseterr(AGERR)),
        previous_handler_(gv.agseterrf(GatherMessage)) {
    gathered_messages = &text_;
  }
  ~Messages() {
    gathered_messages = nullptr;
    gv_.agseterrf(previous_handler_);
    gv_.agseterr(previous_level_);
  }
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  std::string Text() const {
    std::string text = text_;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.empty() ? "no reason given" : text;
  }

 private:
  const GraphvizCalls& gv_;
  agerrlevel_t previous_level_;
  agusererrf previous_handler_;
  std::string text_;
};

// One context for the life of the process, never freed: Graphviz's text measurer keeps a
// pointer into the context's font table from one picture to the next, which freeing the
// context would leave dangling for the next picture.
GVC_t* SharedContext(const GraphvizCalls& gv) {
  static GVC_t* const context = gv.gvContext();
  return context;
}

using Graph = std::unique_ptr<Agraph_t, decltype(&::agclose)>;

// cgraph takes names and values as char* but copies them.
char* Text(const std::string& text) {
  return const_cast<char*>(text.c_str());
}

void Declare(const GraphvizCalls& gv, Agraph_t* graph, int kind, const MapAttributes& defaults) {
  for (const MapAttribute& attribute : defaults) {
    gv.agattr(graph, kind, Text(attribute.Name), Text(attribute.Value));
  }
}

void Set(const GraphvizCalls& gv, Agraph_t* graph, void* object, const MapAttribute& attribute) {
  if (!attribute.Html) {
    gv.agsafeset(object, Text(attribute.Name), Text(attribute.Value), Text(""));
    return;
  }
  char* html = gv.agstrdup_html(graph, Text(attribute.Value));
  gv.agsafeset(object, Text(attribute.Name), html, Text(""));
  gv.agstrfree(graph, html);
}

Graph BuildGraph(const GraphvizCalls& gv, const MapGraph& map) {
  char name[] = "Quarnel map";
  Graph graph(gv.agopen(name, *gv.Agdirected, nullptr), gv.agclose);
  Declare(gv, graph.get(), AGNODE, map.NodeDefaults);
  Declare(gv, graph.get(), AGEDGE, map.EdgeDefaults);
  for (const MapAttribute& attribute : map.GraphAttributes)
    Set(gv, graph.get(), graph.get(), attribute);

  // Nodes by sector number, up to the highest drawn: a universe may have any count.
  int highest = 0;
  for (const MapNode& node : map.Nodes) highest = std::max(highest, node.Sector);
  std::vector<Agnode_t*> nodes(static_cast<std::size_t>(highest) + 1, nullptr);
  for (const MapNode& node : map.Nodes) {
    Agnode_t* made = gv.agnode(graph.get(), Text(node.Description), 1);
    for (const MapAttribute& attribute : NodeAttributes(node))
      Set(gv, graph.get(), made, attribute);
    nodes[static_cast<std::size_t>(node.Sector)] = made;
  }
  for (const MapEdge& edge : map.Edges) {
    Agedge_t* made = gv.agedge(graph.get(), nodes[static_cast<std::size_t>(edge.From)],
                               nodes[static_cast<std::size_t>(edge.To)], nullptr, 1);
    for (const MapAttribute& attribute : EdgeAttributes(edge))
      Set(gv, graph.get(), made, attribute);
  }
  return graph;
}

// The layout lives in the graph until gvFreeLayout, which must run before the graph closes.
class Layout {
 public:
  Layout(const GraphvizCalls& gv, GVC_t* context, Agraph_t* graph, const std::string& engine,
         const Messages& messages)
      : gv_(gv), context_(context), graph_(graph) {
    if (gv_.gvLayout(context_, graph_, engine.c_str()) != 0) {
      throw MapRenderError("Graphviz could not lay out the map with " + engine + ": " +
                           messages.Text());
    }
  }
  ~Layout() { gv_.gvFreeLayout(context_, graph_); }
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

 private:
  const GraphvizCalls& gv_;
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

std::optional<std::string> TryRender(const GraphvizCalls& gv, GVC_t* context, Agraph_t* graph,
                                     const char* format) {
  char* data = nullptr;
  unsigned int length = 0;
  const int status = gv.gvRenderData(context, graph, format, &data, &length);
  std::optional<std::string> bytes;
  if (status == 0 && data != nullptr) bytes.emplace(data, length);
  if (data != nullptr) gv.gvFreeRenderData(data);
  return bytes;
}

// A PNG is drawn as a BMP and compressed here, much faster than by Graphviz's own PNG
// writer (map_png.h); without Graphviz's BMP device (Debian: libgvc6-plugins-gtk) or libpng,
// Graphviz writes it.
constexpr const char* kBmpDevice = "bmp:cairo:gdk";

std::string Render(const GraphvizCalls& gv, GVC_t* context, Agraph_t* graph, PictureFormat format,
                   const Messages& messages) {
  if (format == PictureFormat::Png) {
    if (const auto bmp = TryRender(gv, context, graph, kBmpDevice)) {
      if (auto png = PngFromBmp(*bmp)) return std::move(*png);
    }
  }
  const FormatName& name = NameOf(format);
  if (auto bytes = TryRender(gv, context, graph, name.Graphviz)) return std::move(*bytes);
  throw MapRenderError(std::string(name.Missing) + ": " + messages.Text());
}

}  // namespace

std::string RenderMapPicture(const MapGraph& graph, PictureFormat format) {
  const GraphvizCalls& gv = LoadedGraphviz();
  const Messages messages(gv);
  GVC_t* context = SharedContext(gv);
  if (context == nullptr) throw MapRenderError("Graphviz could not start: " + messages.Text());
  const Graph built = BuildGraph(gv, graph);
  const Layout layout(gv, context, built.get(), graph.Layout, messages);
  return Render(gv, context, built.get(), format, messages);
}

}  // namespace quarnel
