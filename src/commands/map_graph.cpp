#include "commands/map_graph.h"

#include <algorithm>
#include <string_view>

#include "commands/sector_format.h"

namespace quarnel {

namespace {

constexpr std::string_view kFullWidthReverseSolidus = "\xEF\xBC\xBC";  // U+FF3C

// How each state of a record is drawn: its class names and its outline.
struct StateLook {
  SectorState State;
  const char* Class;
  const char* Style;
  const char* Note;  // after "Sector N" in the tooltip
};
constexpr StateLook kStateLooks[] = {
    {SectorState::Complete, "complete", "filled", ""},
    {SectorState::Seen, "seen", "filled,dashed", " (seen only)"},
    {SectorState::Unknown, "never-seen", "filled,dotted", " (never seen)"},
};

const StateLook& LookOf(SectorState state) {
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

// The whole universe is laid out by sfdp, which copes with thousands of nodes; a part of
// it by neato. Lines are routed around the nodes only in small pictures: routing takes
// Graphviz about a second for 50 nodes and minutes for 300, so larger pictures keep
// straight lines.
constexpr std::size_t kRoutedLinesUpTo = 60;

MapAttributes LayoutAttributes(MapLayout layout, std::size_t nodes) {
  if (layout == MapLayout::Whole)
    return {{"layout", "sfdp"}, {"overlap", "prism"}, {"splines", "false"}};
  return {{"layout", "neato"},
          {"overlap", "false"},
          {"splines", nodes <= kRoutedLinesUpTo ? "true" : "false"},
          {"sep", "+6"}};
}

std::string JoinNumbers(std::span<const std::int16_t> numbers) {
  std::string text;
  for (const std::int16_t n : numbers) {
    if (!text.empty()) text += ", ";
    text += std::to_string(n);
  }
  return text;
}

std::string PortLine(const SectorRecord& record) {
  if (const auto port = PortOf(record))
    return "Port: " + port->Name + ", class " + std::to_string(port->Class);
  return StateOf(record) == SectorState::Unknown ? "Port: not known" : "No port";
}

std::string WarpsLine(const SectorRecord& record, const KnownGraph& graph, int sector) {
  if (!IsComplete(record)) return "Warps: not known";
  const auto warps = graph.WarpsOut(sector);
  return warps.empty() ? "Warps: none" : "Warps: " + JoinNumbers(warps);
}

std::string Description(const SectorRecord& record, const KnownGraph& graph, int sector) {
  return "Sector " + std::to_string(sector) + LookOf(StateOf(record)).Note + "\n" +
         PortLine(record) + "\n" + WarpsLine(record, graph, sector);
}

std::string FillOf(const SectorRecord& record) {
  const auto port = PortOf(record);
  return port ? kClassFills[port->Class] : kNoPortFill;
}

std::string ClassName(const SectorRecord& record) {
  const auto port = PortOf(record);
  return port ? "class-" + std::to_string(port->Class) : "no-port";
}

bool OnPath(std::span<const int> path, int sector) {
  return std::find(path.begin(), path.end(), sector) != path.end();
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

MapNode NodeFor(const SectorRecord& record, const KnownGraph& graph, int sector,
                std::span<const int> path) {
  const StateLook& look = LookOf(StateOf(record));
  const bool on_path = OnPath(path, sector);
  MapNode node{sector, Description(record, graph, sector), {}};
  node.Attributes = {
      {"label", std::to_string(sector)},
      {"id", "sector-" + std::to_string(sector)},
      {"class",
       std::string("sector ") + look.Class + " " + ClassName(record) + (on_path ? " path" : "")},
      {"fillcolor", FillOf(record)},
      {"style", look.Style},
  };
  AddPathLook(node.Attributes, on_path);
  return node;
}

MapEdge EdgeFor(int from, int to, bool both_ways, std::span<const int> path) {
  const std::string a = std::to_string(from), b = std::to_string(to);
  MapEdge edge{from, to, both_ways, PathStep(path, from, to), {}};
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

// The known warps between drawn sectors: a pair both ways once, from its lower sector.
std::vector<MapEdge> EdgesFor(const KnownGraph& graph, const std::vector<bool>& drawn,
                              std::span<const int> sectors, std::span<const int> path) {
  std::vector<MapEdge> edges;
  for (const int from : sectors) {
    for (const std::int16_t to : graph.WarpsOut(from)) {
      if (!drawn[static_cast<std::size_t>(to)]) continue;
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

bool HasState(std::span<const SectorRecord> records, std::span<const int> sectors,
              SectorState state) {
  return std::any_of(sectors.begin(), sectors.end(), [&](int sector) {
    return StateOf(records[static_cast<std::size_t>(sector - 1)]) == state;
  });
}

// One table under the picture: the fills, the outlines, what lines and arrows mean.
std::string LegendLabel(bool never_seen, bool path) {
  std::string rows = "<tr><td colspan=\"2\" align=\"left\"><b>Legend</b></td></tr>";
  rows += LegendRow(Fill(kNoPortFill), "no port");
  for (int c = 0; c < 4; ++c)
    rows += LegendRow(Fill(kClassFills[c]), "port class " + std::to_string(c));
  rows += LegendRow(Swatch("style=\"dashed\""), "seen only (warps not known)");
  if (never_seen) rows += LegendRow(Swatch("style=\"dotted\""), "never seen");
  if (path) {
    rows += LegendRow(Swatch(std::string("color=\"") + kPathColour + "\"", 3), "on the path");
  }
  rows += LegendRow("<td>\u2500\u2500\u2500</td>", "warps both ways");
  rows += LegendRow("<td>\u2500\u2500\u25B6</td>", "a warp known one way");
  return "<table id=\"legend\" href=\"#legend\" tooltip=\"Legend\" border=\"0\" "
         "cellborder=\"0\" cellspacing=\"2\" cellpadding=\"2\">" +
         rows + "</table>";
}

MapAttributes GraphAttributesFor(MapLayout layout, std::size_t nodes, bool never_seen, bool path) {
  MapAttributes attributes = LayoutAttributes(layout, nodes);
  const MapAttributes common = {
      {"id", "map"},           {"outputorder", "edgesfirst"},
      {"bgcolor", "white"},    {"pad", "0.3"},
      {"fontname", kFontName}, {"fontsize", "10"},
      {"labelloc", "b"},       {"label", LegendLabel(never_seen, path), true},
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

MapGraph BuildMapGraph(std::span<const SectorRecord> records, const KnownGraph& graph,
                       const MapSelection& selection) {
  std::vector<bool> drawn(kSectorCount + 1, false);
  for (const int sector : selection.Sectors) drawn[static_cast<std::size_t>(sector)] = true;

  MapGraph map;
  map.Layout = selection.Layout == MapLayout::Whole ? "sfdp" : "neato";
  map.GraphAttributes = GraphAttributesFor(
      selection.Layout, selection.Sectors.size(),
      HasState(records, selection.Sectors, SectorState::Unknown), !selection.Path.empty());
  map.NodeDefaults = kNodeDefaults;
  map.EdgeDefaults = kEdgeDefaults;
  for (const int sector : selection.Sectors) {
    map.Nodes.push_back(
        NodeFor(records[static_cast<std::size_t>(sector - 1)], graph, sector, selection.Path));
  }
  map.Edges = EdgesFor(graph, drawn, selection.Sectors, selection.Path);
  return map;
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
