#include "commands/map_graph.h"

#include <algorithm>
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

std::string JoinNumbers(std::span<const std::int32_t> numbers) {
  std::string text;
  for (const std::int32_t n : numbers) {
    if (!text.empty()) text += ", ";
    text += std::to_string(n);
  }
  return text;
}

std::string PortLine(const SectorView& view) {
  if (const auto port = PortOf(view))
    return "Port: " + port->Name + ", class " + std::to_string(port->Class);
  return view.State == KnownState::Unknown ? "Port: not known" : "No port";
}

std::string WarpsLine(const SectorView& view, const KnownGraph& graph, int sector) {
  if (view.State != KnownState::Complete) return "Warps: not known";
  const auto warps = graph.WarpsOut(sector);
  return warps.empty() ? "Warps: none" : "Warps: " + JoinNumbers(warps);
}

std::string Description(const SectorView& view, const KnownGraph& graph, int sector) {
  return "Sector " + std::to_string(sector) + LookOf(view.State).Note + "\n" + PortLine(view) +
         "\n" + WarpsLine(view, graph, sector);
}

// The class a sector's port is drawn by: a later game's port known only from a dump has
// a class and no name.
std::optional<int> DrawnClass(const SectorView& view) {
  if (view.Later) return view.PortClass;
  if (const auto port = PortOf(view)) return port->Class;
  return std::nullopt;
}

std::string FillOf(const SectorView& view) {
  const auto port_class = DrawnClass(view);
  return port_class ? kClassFills[*port_class] : kNoPortFill;
}

std::string ClassName(const SectorView& view) {
  const auto port_class = DrawnClass(view);
  return port_class ? "class-" + std::to_string(*port_class) : "no-port";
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

void AddPathLook(MapAttributes& attributes, bool on_path) {
  if (!on_path) return;
  attributes.push_back({"color", kPathColour});
  attributes.push_back({"penwidth", "3"});
}

// The centre or a path's end: a second ring around the node, so that it is found at a
// glance in a picture of thousands.
void AddMarkLook(MapAttributes& attributes, bool marked) {
  if (!marked) return;
  attributes.push_back({"peripheries", "2"});
  if (std::none_of(attributes.begin(), attributes.end(),
                   [](const MapAttribute& a) { return a.Name == "penwidth"; })) {
    attributes.push_back({"penwidth", "2"});
  }
}

MapNode NodeFor(const SectorView& view, const KnownGraph& graph, int sector,
                const MapSelection& selection) {
  const StateLook& look = LookOf(view.State);
  const bool on_path = Holds(selection.Path, sector);
  const bool marked = Holds(selection.Marked, sector);
  MapNode node{sector, false, Description(view, graph, sector), {}};
  node.Attributes = {
      {"label", std::to_string(sector)},
      {"id", "sector-" + std::to_string(sector)},
      {"class", std::string("sector ") + look.Class + " " + ClassName(view) +
                    (on_path ? " path" : "") + (marked ? " mark" : "")},
      {"fillcolor", FillOf(view)},
      {"style", look.Style},
  };
  if (IsStarDock(view)) node.Attributes.push_back({"shape", "star"});
  AddPathLook(node.Attributes, on_path);
  AddMarkLook(node.Attributes, marked);
  return node;
}

enum Kind : char { kNotDrawn = 0, kDrawn = 1, kUnexplored = 2 };

std::string WarpsInLine(const KnownGraph& graph, int sector, const std::vector<char>& kinds) {
  std::vector<std::int32_t> from;
  for (const std::int32_t back : graph.WarpsIn(sector))
    if (kinds[static_cast<std::size_t>(back)] == kDrawn) from.push_back(back);
  return "Reached from " + JoinNumbers(from);
}

// A never-seen sector that a drawn one leads to: small, open, its number in small type.
MapNode UnexploredNodeFor(const KnownGraph& graph, int sector, const std::vector<char>& kinds) {
  MapNode node{sector,
               true,
               "Sector " + std::to_string(sector) + " (unexplored)\nNever seen\n" +
                   WarpsInLine(graph, sector, kinds),
               {}};
  node.Attributes = {
      {"label", std::to_string(sector)},
      {"id", "unexplored-" + std::to_string(sector)},
      {"class", "unexplored"},
      {"style", "solid"},
      {"color", kUnexploredColour},
      {"fontcolor", kUnexploredColour},
      {"fontsize", "7"},
      {"width", "0.3"},
      {"height", "0.3"},
      {"penwidth", "1"},
  };
  return node;
}

MapEdge EdgeFor(int from, int to, bool both_ways, std::span<const int> path) {
  const std::string a = std::to_string(from), b = std::to_string(to);
  MapEdge edge{from, to, both_ways, PathStep(path, from, to), false, {}};
  edge.Attributes = {
      {"id", "warp-" + a + "-" + b},
      {"class",
       std::string("warp ") + (both_ways ? "both-ways" : "one-way") + (edge.OnPath ? " path" : "")},
      {"tooltip", both_ways ? a + " \u2194 " + b + " (warps both ways)"
                            : a + " \u2192 " + b + " (no known warp back)"},
  };
  if (both_ways) edge.Attributes.push_back({"dir", "none"});
  AddPathLook(edge.Attributes, edge.OnPath);
  return edge;
}

MapEdge UnexploredEdgeFor(int from, int to) {
  const std::string a = std::to_string(from), b = std::to_string(to);
  MapEdge edge{from, to, false, false, true, {}};
  edge.Attributes = {
      {"id", "warp-" + a + "-" + b},
      {"class", "warp to-unexplored"},
      {"tooltip", a + " \u2192 " + b + " (unexplored)"},
      {"style", "dashed"},
      {"color", kUnexploredColour},
  };
  return edge;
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
      if (kind == kUnexplored) edges.push_back(UnexploredEdgeFor(from, to));
      if (kind != kDrawn) continue;
      const bool both_ways = graph.HasWarp(to, from);
      if (both_ways && to < from) continue;
      edges.push_back(EdgeFor(from, to, both_ways, path));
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
  for (const char c : value) {
    if (c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

void AppendAttributeList(std::string& out, const MapAttributes& attributes) {
  out += " [";
  for (std::size_t k = 0; k < attributes.size(); ++k) {
    if (k > 0) out += ", ";
    out += attributes[k].Name;
    out += '=';
    if (attributes[k].Html) {
      out += '<' + attributes[k].Value + '>';
    } else {
      AppendQuoted(out, attributes[k].Value);
    }
  }
  out += "];\n";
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
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += kFullWidthReverseSolidus;
    } else {
      out += c;
    }
  }
  return out;
}

std::string MapDotText(const MapGraph& graph) {
  std::string out = "digraph \"Quarnel map\" {\ngraph";
  AppendAttributeList(out, graph.GraphAttributes);
  out += "node";
  AppendAttributeList(out, graph.NodeDefaults);
  out += "edge";
  AppendAttributeList(out, graph.EdgeDefaults);
  for (const MapNode& node : graph.Nodes) {
    MapAttributes attributes = node.Attributes;
    attributes.push_back({"tooltip", TooltipValue(node.Description)});
    out += std::to_string(node.Sector);
    AppendAttributeList(out, attributes);
  }
  for (const MapEdge& edge : graph.Edges) {
    out += std::to_string(edge.From) + " -> " + std::to_string(edge.To);
    AppendAttributeList(out, edge.Attributes);
  }
  out += "}\n";
  return out;
}

}  // namespace quarnel
