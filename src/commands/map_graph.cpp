#include "commands/map_graph.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "commands/sector_format.h"

namespace quarnel {

namespace {

constexpr std::string_view kFullWidthReverseSolidus = "\xEF\xBC\xBC";  // U+FF3C

// How each state of a sector is drawn: its class names and its outline.
struct StateLook {
  KnownState State;
  const char* Class;
  const char* Style;
  const char* Note;  // after "Sector N" in the tooltip
};
constexpr StateLook kStateLooks[] = {
    {KnownState::Complete, "complete", "filled", ""},
    {KnownState::Seen, "seen", "filled,dashed", " (seen only)"},
    {KnownState::Unknown, "never-seen", "filled,dotted", " (never seen)"},
};

const StateLook& LookOf(KnownState state) {
  return *std::find_if(std::begin(kStateLooks), std::end(kStateLooks),
                       [state](const StateLook& look) { return look.State == state; });
}

constexpr const char* kFontName = "Helvetica";

const MapAttributes kNodeDefaults = {
    {"shape", "circle"},     {"style", "filled"}, {"fillcolor", kNoPortFill}, {"color", "#333333"},
    {"fontname", kFontName}, {"fontsize", "10"},  {"width", "0.45"},          {"height", "0.45"},
    {"fixedsize", "true"},   {"penwidth", "1.2"},
};
const MapAttributes kEdgeDefaults = {
    {"color", "#555555"},
    {"arrowsize", "0.6"},
    {"penwidth", "1"},
};

// Lines are routed around the nodes only in small pictures: routing takes Graphviz about a
// second for 50 nodes and minutes for 300, so larger pictures keep straight lines. sfdp's
// coarser approximation of the far forces ("fast") takes a third less time on 4000 nodes
// and gives as good a picture; overlaps are removed by moving nodes apart ("prism"), since
// spreading the whole layout out ("scale") would leave the nodes dots in a picture of 4096
// pixels. Twenty attempts at it leave no node on another, as all of them do, in half the
// time: the attempts after those move nodes by fractions of a point. Both engines start
// from a fixed seed, so the same map gives the same picture.
constexpr std::size_t kRoutedLinesUpTo = 60;

MapAttributes LayoutAttributes(std::size_t nodes) {
  if (nodes > kNeatoUpTo) {
    return {{"layout", "sfdp"},
            {"overlap", "prism20"},
            {"quadtree", "fast"},
            {"splines", "false"},
            {"start", "1"}};
  }
  return {{"layout", "neato"},
          {"overlap", "false"},
          {"splines", nodes <= kRoutedLinesUpTo ? "true" : "false"},
          {"sep", "+6"},
          {"start", "1"}};
}

void AppendNumber(std::string& out, int n) {
  char digits[16];
  const auto end = std::to_chars(std::begin(digits), std::end(digits), n).ptr;
  out.append(digits, end);
}

void AppendNumbers(std::string& out, std::span<const std::int32_t> numbers) {
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (k > 0) out += ", ";
    AppendNumber(out, numbers[k]);
  }
}

void AppendPortLine(std::string& out, const SectorView& view) {
  if (const auto port = PortOf(view)) {
    out.append("Port: ").append(port->Name).append(", class ");
    AppendNumber(out, port->Class);
  } else {
    out += view.State == KnownState::Unknown ? "Port: not known" : "No port";
  }
}

void AppendWarpsLine(std::string& out, const SectorView& view, const KnownGraph& graph,
                     int sector) {
  if (view.State != KnownState::Complete) {
    out += "Warps: not known";
    return;
  }
  const auto warps = graph.WarpsOut(sector);
  out += warps.empty() ? "Warps: none" : "Warps: ";
  AppendNumbers(out, warps);
}

// Made by appending to one text: a whole map has a tooltip for each of its sectors.
std::string Description(const SectorView& view, const KnownGraph& graph, int sector) {
  std::string text = "Sector ";
  AppendNumber(text, sector);
  text.append(LookOf(view.State).Note).append("\n");
  AppendPortLine(text, view);
  text += '\n';
  AppendWarpsLine(text, view, graph, sector);
  return text;
}

// The class a sector's port is drawn by: a later game's port known only from a dump has
// a class and no name.
std::optional<int> DrawnClass(const SectorView& view) {
  if (view.Later) return view.PortClass;
  if (const auto port = PortOf(view)) return port->Class;
  return std::nullopt;
}

bool IsStarDock(const SectorView& view) {
  return view.Later && (view.Later->StarDock || view.PortClass == 9);
}

bool Holds(std::span<const int> sectors, int sector) {
  return std::find(sectors.begin(), sectors.end(), sector) != sectors.end();
}

// The path's steps, each as the pair of sectors it joins.
bool PathStep(std::span<const int> path, int a, int b) {
  for (std::size_t k = 0; k + 1 < path.size(); ++k) {
    if ((path[k] == a && path[k + 1] == b) || (path[k] == b && path[k + 1] == a)) return true;
  }
  return false;
}

struct NamedValue {
  const char* Name;
  const char* Value;
};
constexpr NamedValue kPathLook[] = {{"color", kPathColour}, {"penwidth", "3"}};

enum Kind : char { kNotDrawn = 0, kDrawn = 1, kUnexplored = 2 };

std::string WarpsInLine(const KnownGraph& graph, int sector, const std::vector<char>& kinds) {
  std::vector<std::int32_t> from;
  for (const std::int32_t back : graph.WarpsIn(sector))
    if (kinds[static_cast<std::size_t>(back)] == kDrawn) from.push_back(back);
  std::string text = "Reached from ";
  AppendNumbers(text, from);
  return text;
}

MapNode NodeFor(const SectorView& view, const KnownGraph& graph, int sector,
                const MapSelection& selection) {
  return {sector,
          false,
          Description(view, graph, sector),
          view.State,
          DrawnClass(view),
          IsStarDock(view),
          Holds(selection.Path, sector),
          Holds(selection.Marked, sector)};
}

// A never-seen sector that a drawn one leads to: small, open, its number in small type.
MapNode UnexploredNodeFor(const KnownGraph& graph, int sector, const std::vector<char>& kinds) {
  MapNode node;
  node.Sector = sector;
  node.Unexplored = true;
  node.Description = "Sector " + std::to_string(sector) + " (unexplored)\nNever seen\n" +
                     WarpsInLine(graph, sector, kinds);
  return node;
}

// An edge's two sector numbers as text, made once for the four places they appear.
class EdgeNumbers {
 public:
  explicit EdgeNumbers(const MapEdge& edge)
      : from_(Digits(edge.From, from_digits_)), to_(Digits(edge.To, to_digits_)) {}
  // The texts point into the object's own digits.
  EdgeNumbers(const EdgeNumbers&) = delete;
  EdgeNumbers& operator=(const EdgeNumbers&) = delete;

  void AppendPair(std::string& out, std::string_view between) const {
    out.append(from_).append(between).append(to_);
  }

 private:
  static std::string_view Digits(int n, char (&digits)[16]) {
    const auto end = std::to_chars(std::begin(digits), std::end(digits), n).ptr;
    return {digits, static_cast<std::size_t>(end - digits)};
  }

  char from_digits_[16], to_digits_[16];
  std::string_view from_, to_;
};

constexpr NamedValue kUnexploredLook[] = {
    {"class", "unexplored"},
    {"style", "solid"},
    {"color", kUnexploredColour},
    {"fontcolor", kUnexploredColour},
    {"fontsize", "7"},
    {"width", "0.3"},
    {"height", "0.3"},
    {"penwidth", "1"},
};

// Gives `emit` each of the node's attributes but its tooltip as a name and a value; a value
// made for the node is made in `value`, which keeps its capacity from one node to the next.
template <class Emit>
void NodeAttributesTo(const MapNode& node, std::string& value, Emit&& emit) {
  value.clear();
  AppendNumber(value, node.Sector);
  emit("label", value);
  value = node.Unexplored ? "unexplored-" : "sector-";
  AppendNumber(value, node.Sector);
  emit("id", value);
  if (node.Unexplored) {
    for (const NamedValue& look : kUnexploredLook) emit(look.Name, look.Value);
    return;
  }
  const StateLook& look = LookOf(node.State);
  value = "sector ";
  value += look.Class;
  if (node.PortClass) {
    value += " class-";
    AppendNumber(value, *node.PortClass);
  } else {
    value += " no-port";
  }
  if (node.OnPath) value += " path";
  if (node.Marked) value += " mark";
  emit("class", value);
  emit("fillcolor", node.PortClass ? kClassFills[*node.PortClass] : kNoPortFill);
  emit("style", look.Style);
  if (node.StarDock) emit("shape", "star");
  if (node.OnPath) {
    for (const NamedValue& path_look : kPathLook) emit(path_look.Name, path_look.Value);
  }
  // A second ring around the centre or a path's end, so that it is found at a glance in a
  // picture of thousands.
  if (node.Marked) {
    emit("peripheries", "2");
    if (!node.OnPath) emit("penwidth", "2");
  }
}

// Gives `emit` each of the edge's attributes as a name and a value; a value made from the
// sector numbers is made in `value`, which keeps its capacity from one edge to the next.
template <class Emit>
void EdgeAttributesTo(const MapEdge& edge, const EdgeNumbers& numbers, std::string& value,
                      Emit&& emit) {
  value = "warp-";
  numbers.AppendPair(value, "-");
  emit("id", value);
  if (edge.ToUnexplored) {
    emit("class", "warp to-unexplored");
    value.clear();
    numbers.AppendPair(value, " \u2192 ");
    value += " (unexplored)";
    emit("tooltip", value);
    emit("style", "dashed");
    emit("color", kUnexploredColour);
    return;
  }
  constexpr const char* kClasses[2][2] = {{"warp one-way", "warp one-way path"},
                                          {"warp both-ways", "warp both-ways path"}};
  emit("class", kClasses[edge.BothWays][edge.OnPath]);
  value.clear();
  numbers.AppendPair(value, edge.BothWays ? " \u2194 " : " \u2192 ");
  value += edge.BothWays ? " (warps both ways)" : " (no known warp back)";
  emit("tooltip", value);
  if (edge.BothWays) emit("dir", "none");
  if (edge.OnPath) {
    for (const NamedValue& look : kPathLook) emit(look.Name, look.Value);
  }
}

// Which sectors are drawn and which are drawn as unexplored, by sector number.
std::vector<char> KindsOf(const KnownGraph& graph, std::span<const int> sectors, bool frontier) {
  std::vector<char> kinds(static_cast<std::size_t>(graph.SectorCount()) + 1, kNotDrawn);
  for (const int sector : sectors) kinds[static_cast<std::size_t>(sector)] = kDrawn;
  if (!frontier) return kinds;
  for (const int from : sectors) {
    for (const std::int32_t to : graph.WarpsOut(from)) {
      const auto at = static_cast<std::size_t>(to);
      if (kinds[at] == kNotDrawn && graph.StateOf(to) == KnownState::Unknown)
        kinds[at] = kUnexplored;
    }
  }
  return kinds;
}

// The known warps between drawn sectors, a pair both ways once, from its lower sector; and
// each warp to an unexplored sector.
std::vector<MapEdge> EdgesFor(const KnownGraph& graph, const std::vector<char>& kinds,
                              std::span<const int> sectors, std::span<const int> path) {
  std::vector<MapEdge> edges;
  for (const int from : sectors) {
    for (const std::int32_t to : graph.WarpsOut(from)) {
      const char kind = kinds[static_cast<std::size_t>(to)];
      if (kind == kUnexplored) edges.push_back({from, to, false, false, true});
      if (kind != kDrawn) continue;
      const bool both_ways = graph.HasWarp(to, from);
      if (both_ways && to < from) continue;
      edges.push_back({from, to, both_ways, PathStep(path, from, to), false});
    }
  }
  return edges;
}

std::string LegendRow(std::string_view cell, std::string_view text) {
  return "<tr>" + std::string(cell) + "<td align=\"left\">" + std::string(text) + "</td></tr>";
}

// A small cell drawn as a node would be: its outline and its fill.
std::string Swatch(std::string_view attributes, int border = 1) {
  return "<td border=\"" + std::to_string(border) +
         "\" fixedsize=\"true\" width=\"18\" height=\"12\" " + std::string(attributes) + "></td>";
}

std::string Fill(std::string_view colour) {
  return Swatch("bgcolor=\"" + std::string(colour) + "\"");
}

// A sign in the legend's first column, in the colour it stands for.
std::string Sign(std::string_view text, std::string_view colour = "#333333") {
  return "<td><font color=\"" + std::string(colour) + "\">" + std::string(text) + "</font></td>";
}

bool HasState(const KnownGraph& graph, std::span<const int> sectors, KnownState state) {
  return std::any_of(sectors.begin(), sectors.end(),
                     [&](int sector) { return graph.StateOf(sector) == state; });
}

std::string MarkText(const MapSelection& selection) {
  const std::string first = std::to_string(selection.Marked.front());
  if (selection.Path.empty()) return "the centre, sector " + first;
  if (selection.Marked.size() == 1) return "the path's start and end (" + first + ")";
  return "the path's start (" + first + ") and end (" + std::to_string(selection.Marked.back()) +
         ")";
}

// What the picture holds besides the fills that every legend names.
struct LegendHolds {
  bool NeverSeen = false, Path = false, Unexplored = false;
  std::string Mark;    // empty without a marked sector
  bool Later = false;  // a later game's map: classes 0 to 9 and the StarDock
};

// One table under the picture: the fills, the outlines, what lines and arrows mean.
std::string LegendLabel(const LegendHolds& holds) {
  std::string rows = "<tr><td colspan=\"2\" align=\"left\"><b>Legend</b></td></tr>";
  rows += LegendRow(Fill(kNoPortFill), "no port");
  for (int c = 0; c < (holds.Later ? 10 : 4); ++c)
    rows += LegendRow(Fill(kClassFills[c]), "port class " + std::to_string(c));
  if (holds.Later) rows += LegendRow(Sign("\u2605"), "StarDock");
  rows += LegendRow(Swatch("style=\"dashed\""), "seen only (warps not known)");
  if (holds.NeverSeen) rows += LegendRow(Swatch("style=\"dotted\""), "never seen");
  if (!holds.Mark.empty()) rows += LegendRow(Sign("\u25CE"), holds.Mark);
  if (holds.Path) {
    rows += LegendRow(Swatch(std::string("color=\"") + kPathColour + "\"", 3), "on the path");
  }
  if (holds.Unexplored) {
    rows += LegendRow(Sign("\u254C\u254C\u25CB", kUnexploredColour),
                      "unexplored: never seen, a known warp leads there");
  }
  rows += LegendRow("<td>\u2500\u2500\u2500</td>", "warps both ways");
  rows += LegendRow("<td>\u2500\u2500\u25B6</td>", "a warp known one way");
  return "<table id=\"legend\" href=\"#legend\" tooltip=\"Legend\" border=\"0\" "
         "cellborder=\"0\" cellspacing=\"2\" cellpadding=\"2\">" +
         rows + "</table>";
}

MapAttributes GraphAttributesFor(std::size_t nodes, const LegendHolds& holds) {
  MapAttributes attributes = LayoutAttributes(nodes);
  const MapAttributes common = {
      {"id", "map"},           {"outputorder", "edgesfirst"},
      {"bgcolor", "white"},    {"pad", "0.3"},
      {"fontname", kFontName}, {"fontsize", "10"},
      {"labelloc", "b"},       {"label", LegendLabel(holds), true},
  };
  attributes.insert(attributes.end(), common.begin(), common.end());
  return attributes;
}

void AppendQuoted(std::string& out, std::string_view value) {
  out += '"';
  for (std::size_t quote; (quote = value.find('"')) != std::string_view::npos;) {
    out.append(value.substr(0, quote)).append("\\\"");
    value.remove_prefix(quote + 1);
  }
  out.append(value);
  out += '"';
}

// A DOT attribute list, written as its attributes are given.
class DotAttributeList {
 public:
  explicit DotAttributeList(std::string& out) : out_(out) { out_ += " ["; }
  void Close() { out_ += "];\n"; }

  void operator()(std::string_view name, std::string_view value, bool html = false) {
    if (!first_) out_ += ", ";
    first_ = false;
    out_.append(name);
    out_ += '=';
    if (html) {
      out_.append("<").append(value).append(">");
    } else {
      AppendQuoted(out_, value);
    }
  }

 private:
  std::string& out_;
  bool first_ = true;
};

void AppendAttributeList(std::string& out, const MapAttributes& attributes) {
  DotAttributeList list(out);
  for (const MapAttribute& attribute : attributes)
    list(attribute.Name, attribute.Value, attribute.Html);
  list.Close();
}

void AppendTooltipValue(std::string& out, std::string_view text) {
  for (std::size_t special; (special = text.find_first_of("\n\\")) != std::string_view::npos;) {
    out.append(text.substr(0, special));
    out.append(text[special] == '\n' ? "\\n" : kFullWidthReverseSolidus);
    text.remove_prefix(special + 1);
  }
  out.append(text);
}

}  // namespace

const char* LayoutFor(std::size_t nodes) {
  return nodes > kNeatoUpTo ? "sfdp" : "neato";
}

MapGraph BuildMapGraph(std::span<const SectorView> sectors, const KnownGraph& graph,
                       const MapSelection& selection, const MapGraphOptions& options) {
  const std::vector<char> kinds = KindsOf(graph, selection.Sectors, options.Frontier);
  MapGraph map;
  for (const int sector : selection.Sectors) {
    map.Nodes.push_back(
        NodeFor(sectors[static_cast<std::size_t>(sector - 1)], graph, sector, selection));
  }
  for (int sector = 1; sector <= graph.SectorCount(); ++sector) {
    if (kinds[static_cast<std::size_t>(sector)] == kUnexplored)
      map.Nodes.push_back(UnexploredNodeFor(graph, sector, kinds));
  }
  map.Edges = EdgesFor(graph, kinds, selection.Sectors, selection.Path);

  const LegendHolds holds{HasState(graph, selection.Sectors, KnownState::Unknown),
                          !selection.Path.empty(), map.Nodes.size() > selection.Sectors.size(),
                          selection.Marked.empty() ? std::string() : MarkText(selection),
                          !sectors.empty() && sectors.front().Later.has_value()};
  map.Layout = LayoutFor(map.Nodes.size());
  map.GraphAttributes = GraphAttributesFor(map.Nodes.size(), holds);
  map.NodeDefaults = kNodeDefaults;
  map.EdgeDefaults = kEdgeDefaults;
  return map;
}

void LimitPictureSize(MapGraph& graph, int pixels) {
  // Inches, cut rather than rounded so the picture never passes the limit.
  const int thousandths = pixels * 1000 / 96;
  const std::string inches = std::to_string(thousandths / 1000) + "." +
                             std::to_string(1000 + thousandths % 1000).substr(1);
  graph.GraphAttributes.push_back({"size", inches + "," + inches});
}

std::string TooltipValue(std::string_view text) {
  std::string out;
  AppendTooltipValue(out, text);
  return out;
}

MapAttributes NodeAttributes(const MapNode& node) {
  MapAttributes attributes;
  std::string value;
  NodeAttributesTo(node, value, [&](std::string_view name, std::string_view text) {
    attributes.push_back({std::string(name), std::string(text)});
  });
  return attributes;
}

MapAttributes EdgeAttributes(const MapEdge& edge) {
  MapAttributes attributes;
  std::string value;
  EdgeAttributesTo(edge, EdgeNumbers(edge), value,
                   [&](std::string_view name, std::string_view text) {
                     attributes.push_back({std::string(name), std::string(text)});
                   });
  return attributes;
}

void WriteMapDot(const MapGraph& graph, const std::function<void(std::string_view)>& write) {
  // Pieces of about this size: large enough that giving one costs nothing beside making it,
  // small enough to stay in the cache.
  constexpr std::size_t kPieceBytes = 64 * 1024;
  std::string out;
  out.reserve(kPieceBytes + 4096);
  const auto send_full = [&] {
    if (out.size() < kPieceBytes) return;
    write(out);
    out.clear();
  };
  out += "digraph \"Quarnel map\" {\ngraph";
  AppendAttributeList(out, graph.GraphAttributes);
  out += "node";
  AppendAttributeList(out, graph.NodeDefaults);
  out += "edge";
  AppendAttributeList(out, graph.EdgeDefaults);
  std::string value;
  for (const MapNode& node : graph.Nodes) {
    AppendNumber(out, node.Sector);
    DotAttributeList list(out);
    NodeAttributesTo(node, value, list);
    value.clear();
    AppendTooltipValue(value, node.Description);
    list("tooltip", value);
    list.Close();
    send_full();
  }
  for (const MapEdge& edge : graph.Edges) {
    const EdgeNumbers numbers(edge);
    numbers.AppendPair(out, " -> ");
    DotAttributeList list(out);
    EdgeAttributesTo(edge, numbers, value, list);
    list.Close();
    send_full();
  }
  out += "}\n";
  write(out);
}

std::string MapDotText(const MapGraph& graph) {
  std::string text;
  WriteMapDot(graph, [&text](std::string_view piece) { text.append(piece); });
  return text;
}

}  // namespace quarnel
