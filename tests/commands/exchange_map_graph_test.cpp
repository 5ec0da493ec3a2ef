// The map picture's graph before Graphviz draws it: which sectors each kind of picture
// holds, the shortest path the breadth first search finds, lines for pairs of warps and
// arrows for warps known one way, the fills and tooltips of the nodes, the legend, and the
// DOT text, which Graphviz's own reader must take back node for node.
#include <cgraph.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "commands/known_graph.h"
#include "commands/map_graph.h"
#include "commands/map_selection.h"
#include "support/database_files.h"

namespace quarnel {
namespace {

using test::Complete;
using test::Seen;

SectorRecord CompleteWith(std::uint8_t port_class, const std::string& name,
                          std::array<std::int16_t, 7> warps) {
  SectorRecord record = Complete(port_class, name);
  record.Warps = warps;
  return record;
}

SectorTable Table(const std::map<int, SectorRecord>& sectors) {
  SectorTable table(kSectorCount, BlankSectorRecord());
  for (const auto& [sector, record] : sectors) table[static_cast<std::size_t>(sector - 1)] = record;
  return table;
}

// 1 and 2 warp both ways, as do 2 and 4, and 3 and 4; 1 leads to 3 with no warp back and
// to 5, which is only seen; 4 leads to 6, never seen; 7 knows only itself and 4001. Sector 8
// is only seen and unreachable. 10 to 13 are a diamond.
const SectorTable kUniverse = Table({
    {1, CompleteWith(0, "Sol", {2, 3, 5, 0, 0, 0, 0})},
    {2, CompleteWith(1, "A\"B\\N", {1, 4, 0, 0, 0, 0, 0})},
    {3, CompleteWith(4, "None", {4, 0, 0, 0, 0, 0, 0})},
    {4, CompleteWith(2, "Beta", {2, 3, 6, 0, 0, 0, 0})},
    {5, Seen(3, "Gamma")},
    {7, CompleteWith(1, "Self", {7, 4001, 0, 0, 0, 0, 0})},
    {8, Seen(4, "None")},
    {10, CompleteWith(4, "None", {11, 12, 0, 0, 0, 0, 0})},
    {11, CompleteWith(4, "None", {13, 0, 0, 0, 0, 0, 0})},
    {12, CompleteWith(4, "None", {13, 0, 0, 0, 0, 0, 0})},
    {13, CompleteWith(4, "None", {0, 0, 0, 0, 0, 0, 0})},
    {20, CompleteWith(4, "None", {22, 21, 0, 0, 0, 0, 0})},
    {21, CompleteWith(4, "None", {23, 0, 0, 0, 0, 0, 0})},
    {22, CompleteWith(4, "None", {23, 0, 0, 0, 0, 0, 0})},
    {23, CompleteWith(4, "None", {0, 0, 0, 0, 0, 0, 0})},
});
const KnownGraph kGraph(kUniverse);

std::vector<int> Sectors(const MapGraph& map) {
  std::vector<int> sectors;
  for (const MapNode& node : map.Nodes) sectors.push_back(node.Sector);
  return sectors;
}

struct Line {
  int from, to;
  bool both_ways, on_path;
  friend bool operator==(const Line&, const Line&) = default;
  friend void PrintTo(const Line& l, std::ostream* out) {
    *out << l.from << (l.both_ways ? "--" : "->") << l.to << (l.on_path ? " (path)" : "");
  }
};

std::vector<Line> Lines(const MapGraph& map) {
  std::vector<Line> lines;
  for (const MapEdge& e : map.Edges) lines.push_back({e.From, e.To, e.BothWays, e.OnPath});
  return lines;
}

std::string Attribute(const MapAttributes& attributes, const std::string& name) {
  const auto found = std::find_if(attributes.begin(), attributes.end(),
                                  [&](const MapAttribute& a) { return a.Name == name; });
  return found == attributes.end() ? "<none>" : found->Value;
}

const MapNode& NodeOf(const MapGraph& map, int sector) {
  return *std::find_if(map.Nodes.begin(), map.Nodes.end(),
                       [sector](const MapNode& n) { return n.Sector == sector; });
}

// ---- which sectors -------------------------------------------------------------------

struct SelectionCase {
  const char* name;
  MapSelection selection;
  std::vector<int> sectors;
  std::vector<int> path;
  MapLayout layout;
  friend void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.name; }
};

class MapSelections : public testing::TestWithParam<SelectionCase> {};

TEST_P(MapSelections, HoldTheKnownSectorsAndTheEnds) {
  EXPECT_EQ(GetParam().selection.Sectors, GetParam().sectors);
  EXPECT_EQ(GetParam().selection.Path, GetParam().path);
  EXPECT_EQ(GetParam().selection.Layout, GetParam().layout);
}

const std::vector<int> kKnown = {1, 2, 3, 4, 5, 7, 8, 10, 11, 12, 13, 20, 21, 22, 23};

INSTANTIATE_TEST_SUITE_P(
    Cases, MapSelections,
    testing::Values(
        SelectionCase{"whole", WholeMapSelection(kUniverse), kKnown, {}, MapLayout::Whole},
        SelectionCase{
            "around_depth_0", AroundSelection(kUniverse, kGraph, 1, 0), {1}, {}, MapLayout::Local},
        SelectionCase{"around_depth_1",
                      AroundSelection(kUniverse, kGraph, 1, 1),
                      {1, 2, 3, 5},
                      {},
                      MapLayout::Local},
        // 6 is three hops away but never seen.
        SelectionCase{"around_depth_3",
                      AroundSelection(kUniverse, kGraph, 1, 3),
                      {1, 2, 3, 4, 5},
                      {},
                      MapLayout::Local},
        SelectionCase{"around_a_sector_never_seen",
                      AroundSelection(kUniverse, kGraph, 6, 3),
                      {6},
                      {},
                      MapLayout::Local},
        // Warps out only: nothing leads out of a seen sector.
        SelectionCase{"around_a_seen_sector",
                      AroundSelection(kUniverse, kGraph, 5, 3),
                      {5},
                      {},
                      MapLayout::Local},
        SelectionCase{"path_with_its_neighbours",
                      *PathSelection(kUniverse, kGraph, 1, 4),
                      {1, 2, 3, 4, 5},
                      {1, 2, 4},
                      MapLayout::Local},
        SelectionCase{"path_to_a_sector_never_seen",
                      *PathSelection(kUniverse, kGraph, 3, 6),
                      {1, 2, 3, 4, 6},
                      {3, 4, 6},
                      MapLayout::Local},
        SelectionCase{"path_of_no_hops",
                      *PathSelection(kUniverse, kGraph, 7, 7),
                      {7},
                      {7},
                      MapLayout::Local}),
    [](const testing::TestParamInfo<SelectionCase>& param_info) {
      return std::string(param_info.param.name);
    });

struct PathCase {
  int from, to;
  std::vector<int> path;
  friend void PrintTo(const PathCase& c, std::ostream* out) { *out << c.from << " to " << c.to; }
};

class ShortestPaths : public testing::TestWithParam<PathCase> {};

// The picture's path is the path command's: the first the breadth-first search finds.
TEST_P(ShortestPaths, AreTheFirstTheSearchFinds) {
  const auto selection = PathSelection(kUniverse, kGraph, GetParam().from, GetParam().to);
  EXPECT_EQ(selection ? selection->Path : std::vector<int>{}, GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortestPaths,
                         testing::Values(PathCase{1, 4, {1, 2, 4}},     // not 1 3 4: 2 is first
                                         PathCase{3, 1, {3, 4, 2, 1}},  // no warp 3 -> 1
                                         PathCase{10, 13, {10, 11, 13}},
                                         PathCase{20, 23, {20, 22, 23}},  // slot order, not number
                                         PathCase{5, 1, {}},              // seen: no warps out
                                         PathCase{1, 8, {}},              // unreachable
                                         PathCase{7, 7, {7}}));

TEST(PathSelection, IsNoneWithoutAKnownPath) {
  EXPECT_FALSE(PathSelection(kUniverse, kGraph, 1, 8).has_value());
}

// ---- the graph -------------------------------------------------------------------------

TEST(MapGraph, DrawsPairsAsLinesAndOneWayWarpsAsArrows) {
  const MapGraph map = BuildMapGraph(kUniverse, kGraph, WholeMapSelection(kUniverse));
  EXPECT_EQ(map.Layout, "sfdp");
  EXPECT_EQ(Sectors(map), kKnown);
  EXPECT_EQ(Lines(map), (std::vector<Line>{{1, 2, true, false},
                                           {1, 3, false, false},
                                           {1, 5, false, false},
                                           {2, 4, true, false},
                                           {3, 4, true, false},
                                           {10, 11, false, false},
                                           {10, 12, false, false},
                                           {11, 13, false, false},
                                           {12, 13, false, false},
                                           {20, 22, false, false},
                                           {20, 21, false, false},
                                           {21, 23, false, false},
                                           {22, 23, false, false}}));
  for (const MapEdge& edge : map.Edges) {
    EXPECT_EQ(Attribute(edge.Attributes, "dir"), edge.BothWays ? "none" : "<none>");
  }
}

struct NodeCase {
  int sector;
  std::string description, fill, style, css_class;
  friend void PrintTo(const NodeCase& c, std::ostream* out) { *out << "sector " << c.sector; }
};

class MapNodes : public testing::TestWithParam<NodeCase> {};

TEST_P(MapNodes, AreFilledByClassWithTheirTooltip) {
  const MapGraph map = BuildMapGraph(kUniverse, kGraph, WholeMapSelection(kUniverse));
  const MapNode& node = NodeOf(map, GetParam().sector);
  EXPECT_EQ(node.Description, GetParam().description);
  EXPECT_EQ(Attribute(node.Attributes, "label"), std::to_string(GetParam().sector));
  EXPECT_EQ(Attribute(node.Attributes, "id"), "sector-" + std::to_string(GetParam().sector));
  EXPECT_EQ(Attribute(node.Attributes, "fillcolor"), GetParam().fill);
  EXPECT_EQ(Attribute(node.Attributes, "style"), GetParam().style);
  EXPECT_EQ(Attribute(node.Attributes, "class"), GetParam().css_class);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapNodes,
    testing::Values(NodeCase{1, "Sector 1\nPort: Sol, class 0\nWarps: 2, 3, 5", kClassFills[0],
                             "filled", "sector complete class-0"},
                    NodeCase{2, "Sector 2\nPort: A\"B\\N, class 1\nWarps: 1, 4", kClassFills[1],
                             "filled", "sector complete class-1"},
                    NodeCase{3, "Sector 3\nNo port\nWarps: 4", kNoPortFill, "filled",
                             "sector complete no-port"},
                    NodeCase{4, "Sector 4\nPort: Beta, class 2\nWarps: 2, 3, 6", kClassFills[2],
                             "filled", "sector complete class-2"},
                    NodeCase{5, "Sector 5 (seen only)\nPort: Gamma, class 3\nWarps: not known",
                             kClassFills[3], "filled,dashed", "sector seen class-3"},
                    NodeCase{7, "Sector 7\nPort: Self, class 1\nWarps: none", kClassFills[1],
                             "filled", "sector complete class-1"},
                    NodeCase{8, "Sector 8 (seen only)\nNo port\nWarps: not known", kNoPortFill,
                             "filled,dashed", "sector seen no-port"}));

TEST(MapGraph, HighlightsThePathAndDrawsItsEndNeverSeen) {
  const MapGraph map = BuildMapGraph(kUniverse, kGraph, *PathSelection(kUniverse, kGraph, 3, 6));
  EXPECT_EQ(map.Layout, "neato");
  EXPECT_EQ(Lines(map), (std::vector<Line>{{1, 2, true, false},
                                           {1, 3, false, false},
                                           {2, 4, true, false},
                                           {3, 4, true, true},
                                           {4, 6, false, true}}));
  const MapNode& six = NodeOf(map, 6);
  EXPECT_EQ(six.Description, "Sector 6 (never seen)\nPort: not known\nWarps: not known");
  EXPECT_EQ(Attribute(six.Attributes, "style"), "filled,dotted");
  EXPECT_EQ(Attribute(six.Attributes, "color"), kPathColour);
  EXPECT_EQ(Attribute(NodeOf(map, 1).Attributes, "color"), "<none>");
  EXPECT_EQ(Attribute(map.Edges[3].Attributes, "color"), kPathColour);
}

struct LegendCase {
  const char* name;
  MapSelection selection;
  bool never_seen, path;
  friend void PrintTo(const LegendCase& c, std::ostream* out) { *out << c.name; }
};

class MapLegend : public testing::TestWithParam<LegendCase> {};

TEST_P(MapLegend, NamesEveryFillAndWhatThePictureHolds) {
  const MapGraph map = BuildMapGraph(kUniverse, kGraph, GetParam().selection);
  const auto label = std::find_if(map.GraphAttributes.begin(), map.GraphAttributes.end(),
                                  [](const MapAttribute& a) { return a.Name == "label"; });
  ASSERT_NE(label, map.GraphAttributes.end());
  EXPECT_TRUE(label->Html);
  const std::string& legend = label->Value;
  EXPECT_NE(legend.find("id=\"legend\""), std::string::npos);
  for (const char* text :
       {">no port<", ">port class 0<", ">port class 1<", ">port class 2<", ">port class 3<",
        ">seen only (warps not known)<", ">warps both ways<", ">a warp known one way<"}) {
    EXPECT_NE(legend.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(legend.find(">never seen<") != std::string::npos, GetParam().never_seen);
  EXPECT_EQ(legend.find(">on the path<") != std::string::npos, GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapLegend,
    testing::Values(
        LegendCase{"whole", WholeMapSelection(kUniverse), false, false},
        LegendCase{"around_never_seen", AroundSelection(kUniverse, kGraph, 6, 1), true, false},
        LegendCase{"path", *PathSelection(kUniverse, kGraph, 1, 4), false, true},
        LegendCase{"path_never_seen", *PathSelection(kUniverse, kGraph, 3, 6), true, true}),
    [](const testing::TestParamInfo<LegendCase>& param_info) {
      return std::string(param_info.param.name);
    });

// ---- DOT text --------------------------------------------------------------------------

TEST(MapDotText, NamesNodesByNumberWithTheirTooltips) {
  const std::string dot =
      MapDotText(BuildMapGraph(kUniverse, kGraph, AroundSelection(kUniverse, kGraph, 1, 1)));
  EXPECT_EQ(dot.rfind("digraph \"Quarnel map\" {\ngraph [layout=\"neato\", ", 0), 0u);
  EXPECT_EQ(dot.substr(dot.size() - 2), "}\n");
  EXPECT_NE(dot.find("\n2 [label=\"2\", id=\"sector-2\", class=\"sector complete class-1\", "
                     "fillcolor=\"#56B4E9\", style=\"filled\", tooltip=\"Sector 2\\nPort: "
                     "A\\\"B\uFF3CN, class 1\\nWarps: 1, 4\"];\n"),
            std::string::npos)
      << dot;
  EXPECT_NE(dot.find("\n1 -> 2 [id=\"warp-1-2\", class=\"warp both-ways\", tooltip=\"1 \u2194 "
                     "2 (warps both ways)\", dir=\"none\"];\n"),
            std::string::npos);
  EXPECT_NE(dot.find("\n1 -> 5 [id=\"warp-1-5\", class=\"warp one-way\", tooltip=\"1 \u2192 5 "
                     "(no known warp back)\"];\n"),
            std::string::npos);
  EXPECT_NE(dot.find(", label=<<table id=\"legend\""), std::string::npos);
}

struct GraphClose {
  void operator()(Agraph_t* graph) const { agclose(graph); }
};

TEST(MapDotText, IsReadBackByGraphvizNodeForNode) {
  const MapGraph map = BuildMapGraph(kUniverse, kGraph, WholeMapSelection(kUniverse));
  const std::string dot = MapDotText(map);
  const std::unique_ptr<Agraph_t, GraphClose> graph(agmemread(dot.c_str()));
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(agnnodes(graph.get()), static_cast<int>(map.Nodes.size()));
  EXPECT_EQ(agnedges(graph.get()), static_cast<int>(map.Edges.size()));
  char two[] = "2", tooltip[] = "tooltip", dir[] = "dir";
  Agnode_t* node = agnode(graph.get(), two, 0);
  ASSERT_NE(node, nullptr);
  // The reader keeps the escapes for Graphviz to expand when it draws.
  EXPECT_STREQ(agget(node, tooltip), "Sector 2\\nPort: A\"B\uFF3CN, class 1\\nWarps: 1, 4");
  Agedge_t* pair = agedge(graph.get(), agnode(graph.get(), two, 0),
                          agnode(graph.get(), const_cast<char*>("4"), 0), nullptr, 0);
  ASSERT_NE(pair, nullptr);
  EXPECT_STREQ(agget(pair, dir), "none");
}

struct TooltipCase {
  const char* text;
  const char* value;
  friend void PrintTo(const TooltipCase& c, std::ostream* out) { *out << c.text; }
};

class TooltipValues : public testing::TestWithParam<TooltipCase> {};

TEST_P(TooltipValues, KeepGraphvizFromReadingEscapes) {
  EXPECT_EQ(TooltipValue(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, TooltipValues,
                         testing::Values(TooltipCase{"plain", "plain"},
                                         TooltipCase{"two\nlines", "two\\nlines"},
                                         TooltipCase{"back\\N", "back\uFF3CN"},
                                         TooltipCase{"say \"hi\"", "say \"hi\""}));

}  // namespace
}  // namespace quarnel
