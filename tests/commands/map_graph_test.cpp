// The map picture's graph before Graphviz draws it: which sectors each kind of picture
// holds (a neighbourhood over warps either way), the shortest path the breadth first search
// finds around avoided sectors, lines for pairs of warps and arrows for warps known one way,
// the fills and tooltips of the nodes, the rings of the centre and the path's ends, the
// unexplored sectors at the edge of the known map, the layout engine by the picture's size,
// the legend, and the DOT text, which Graphviz's own reader must take back node for node.
#include "commands/map_graph.h"

#include <cgraph.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "map/map_selection.h"
#include "support/database_files.h"
#include "support/universe.h"

namespace quarnel {
namespace {

using test::Complete;
using test::Seen;

// Sets all seven warp slots after Complete has filled in the rest; 0 stands for an unused slot. In
// these records class 4 with the name "None" means that the sector has no port.
SectorRecord CompleteWith(std::uint8_t port_class, const std::string& name,
                          std::array<std::int16_t, 7> warps) {
  SectorRecord record = Complete(port_class, name);
  record.Warps = warps;
  return record;
}

// The database's records as the front door gives them.
std::vector<SectorView> Table(const std::map<int, SectorRecord>& sectors) {
  // Starts from blank records for all 4000 sectors and puts sector s at index s - 1. A sector
  // missing from the argument stays blank and counts as never seen; the tests rely on 6 being left
  // out of kUniverse.
  test::SectorTable table(kSectorCount, BlankSectorRecord());
  for (const auto& [sector, record] : sectors) table[static_cast<std::size_t>(sector - 1)] = record;
  return test::ViewsOf(table);
}

// 1 and 2 warp both ways, as do 2 and 4, and 3 and 4; 1 leads to 3 with no warp back and
// to 5, which is only seen; 4 leads to 6, never seen; 7 knows only itself and 4001. Sector 8
// is only seen and unreachable. 10 to 13 are a diamond.
const std::vector<SectorView> kUniverse = Table({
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
// Built from kUniverse, so it has to stay below it: objects at namespace scope in one source file
// are initialised in the order of their definitions.
const KnownGraph kGraph(kUniverse);

// Keeps the order of the nodes, so a comparison with the result checks the drawing order as well
// as the membership.
std::vector<int> Sectors(const MapGraph& map) {
  std::vector<int> sectors;
  for (const MapNode& node : map.Nodes) sectors.push_back(node.Sector);
  return sectors;
}

struct Line {
  // An edge cut down to what the tests compare. With PrintTo a failure shows 1--2 for a pair and
  // 4->6 (path) for an arrow on the path.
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

// The sector must be one of the map's nodes, as the search result is dereferenced unchecked. The
// reference points into the map, which therefore has to outlive it: pass a named map, not a
// temporary.
const MapNode& NodeOf(const MapGraph& map, int sector) {
  return *std::find_if(map.Nodes.begin(), map.Nodes.end(),
                       [sector](const MapNode& n) { return n.Sector == sector; });
}

// ---- which sectors -------------------------------------------------------------------

struct SelectionCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must differ from case to case.
  const char* name;
  MapSelection selection;
  std::vector<int> sectors;
  std::vector<int> path;
  std::vector<int> marked;
  friend void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.name; }
};

class MapSelectionsTest : public testing::TestWithParam<SelectionCase> {};

TEST_P(MapSelectionsTest, HoldTheKnownSectorsAndTheEnds) {
  EXPECT_EQ(GetParam().selection.Sectors, GetParam().sectors);
  EXPECT_EQ(GetParam().selection.Path, GetParam().path);
  EXPECT_EQ(GetParam().selection.Marked, GetParam().marked);
}

// The sectors that have a record in kUniverse. 6 is not among them, being known only as a warp of
// 4, nor is 4001, which lies beyond the last sector.
const std::vector<int> kKnown = {1, 2, 3, 4, 5, 7, 8, 10, 11, 12, 13, 20, 21, 22, 23};

SectorSet Avoiding(const char* list) {
  return ParseSectorList(list, kSectorCount);
}

// A path's picture also holds the known sectors one hop from it, over warps either way: the path
// 1, 2, 4 brings in 3 and 5 but not 6, which has no record. On the path 3, 4, 6 the same 6 is kept
// because it is an end. Each PathSelection is dereferenced on the spot, so a change to kUniverse
// must leave these paths in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapSelectionsTest,
    testing::Values(
        SelectionCase{"whole", WholeMapSelection(kGraph), kKnown, {}, {}},
        SelectionCase{"around_depth_0", AroundSelection(kGraph, 1, 0), {1}, {}, {1}},
        // 2 also leads back into 1.
        SelectionCase{"around_depth_1", AroundSelection(kGraph, 1, 1), {1, 2, 3, 5}, {}, {1}},
        // 6 is three hops away but never seen.
        SelectionCase{"around_depth_3", AroundSelection(kGraph, 1, 3), {1, 2, 3, 4, 5}, {}, {1}},
        // Nothing is known of 6, but 4 leads into it, and so on back.
        SelectionCase{
            "around_a_sector_never_seen", AroundSelection(kGraph, 6, 3), {1, 2, 3, 4, 6}, {}, {6}},
        SelectionCase{"around_a_seen_sector", AroundSelection(kGraph, 5, 2), {1, 2, 3, 5}, {}, {5}},
        // 13 leads nowhere: only the warps into it show where it lies.
        SelectionCase{"around_a_dead_end", AroundSelection(kGraph, 13, 1), {11, 12, 13}, {}, {13}},
        SelectionCase{"around_a_dead_end_two_hops",
                      AroundSelection(kGraph, 13, 2),
                      {10, 11, 12, 13},
                      {},
                      {13}},
        SelectionCase{"path_with_its_neighbours",
                      *PathSelection(kGraph, 1, 4),
                      {1, 2, 3, 4, 5},
                      {1, 2, 4},
                      {1, 4}},
        SelectionCase{"path_avoiding_a_sector",
                      *PathSelection(kGraph, 1, 4, Avoiding("2")),
                      {1, 2, 3, 4, 5},
                      {1, 3, 4},
                      {1, 4}},
        SelectionCase{"path_to_a_sector_never_seen",
                      *PathSelection(kGraph, 3, 6),
                      {1, 2, 3, 4, 6},
                      {3, 4, 6},
                      {3, 6}},
        SelectionCase{"path_of_no_hops", *PathSelection(kGraph, 7, 7), {7}, {7}, {7}}),
    [](const testing::TestParamInfo<SelectionCase>& param_info) {
      return std::string(param_info.param.name);
    });

struct PathCase {
  int from, to;
  std::vector<int> path;
  friend void PrintTo(const PathCase& c, std::ostream* out) { *out << c.from << " to " << c.to; }
};

class ShortestPathsTest : public testing::TestWithParam<PathCase> {};

// The picture's path is the path command's: the first the breadth-first search finds.
TEST_P(ShortestPathsTest, AreTheFirstTheSearchFinds) {
  const auto selection = PathSelection(kGraph, GetParam().from, GetParam().to);
  // No selection becomes an empty list, which no path that was found gives: even 7 to 7 holds the
  // one sector 7.
  EXPECT_EQ(selection ? selection->Path : std::vector<int>{}, GetParam().path);
}

// From 1 the search takes up 2, 3 and 5 in slot order; 2 comes first and claims 4, so 3 finds it
// already reached. From 20 the slots hold 22 before 21, so 22 claims 23 although its number is
// higher.
INSTANTIATE_TEST_SUITE_P(Cases, ShortestPathsTest,
                         testing::Values(PathCase{1, 4, {1, 2, 4}},     // not 1 3 4: 2 is first
                                         PathCase{3, 1, {3, 4, 2, 1}},  // no warp 3 -> 1
                                         PathCase{10, 13, {10, 11, 13}},
                                         PathCase{20, 23, {20, 22, 23}},  // slot order, not number
                                         PathCase{5, 1, {}},              // seen: no warps out
                                         PathCase{1, 8, {}},              // unreachable
                                         PathCase{7, 7, {7}}));

TEST(PathSelectionTest, IsNoneWithoutAKnownPath) {
  EXPECT_FALSE(PathSelection(kGraph, 1, 8).has_value());
  // 3 reaches 1 only through 2.
  EXPECT_TRUE(PathSelection(kGraph, 3, 1).has_value());
  EXPECT_FALSE(PathSelection(kGraph, 3, 1, Avoiding("2")).has_value());
}

// ---- the graph -------------------------------------------------------------------------

TEST(MapGraphTest, DrawsPairsAsLinesAndOneWayWarpsAsArrows) {
  const MapGraph map = BuildMapGraph(kUniverse, kGraph, WholeMapSelection(kGraph),
                                     MapGraphOptions{.Frontier = false});
  EXPECT_EQ(map.Layout, "neato");
  EXPECT_EQ(Sectors(map), kKnown);
  // Edges come by their first sector and then in slot order, hence 20 -> 22 before 20 -> 21. A
  // pair is listed once, under the lower sector here, so 3 -- 4 does not come back under 4. Sector
  // 7 gives no edge, its warps being itself and 4001. 1 -> 5 stays an arrow because the warps of a
  // sector only seen are not known.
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
    // The graph is written as a digraph, so a pair needs dir "none" to lose its arrowhead; a
    // one-way warp sets nothing and keeps the arrow Graphviz draws by default.
    EXPECT_EQ(Attribute(EdgeAttributes(edge), "dir"), edge.BothWays ? "none" : "<none>");
  }
}

struct NodeCase {
  int sector;
  std::string description, fill, style, css_class;
  friend void PrintTo(const NodeCase& c, std::ostream* out) { *out << "sector " << c.sector; }
};

class MapNodesTest : public testing::TestWithParam<NodeCase> {};

TEST_P(MapNodesTest, AreFilledByClassWithTheirTooltip) {
  const MapGraph map = BuildMapGraph(kUniverse, kGraph, WholeMapSelection(kGraph));
  const MapNode& node = NodeOf(map, GetParam().sector);
  EXPECT_EQ(node.Description, GetParam().description);
  EXPECT_EQ(Attribute(NodeAttributes(node), "label"), std::to_string(GetParam().sector));
  EXPECT_EQ(Attribute(NodeAttributes(node), "id"), "sector-" + std::to_string(GetParam().sector));
  EXPECT_EQ(Attribute(NodeAttributes(node), "fillcolor"), GetParam().fill);
  EXPECT_EQ(Attribute(NodeAttributes(node), "style"), GetParam().style);
  EXPECT_EQ(Attribute(NodeAttributes(node), "class"), GetParam().css_class);
}

// Sectors 3 and 8 carry class 4 with the name "None" and so take the no-port fill, not that of
// class 4. Sector 7's tooltip says "none" since its slots hold only itself and 4001, while 5 and 8
// say "not known": the dashed outline marks sectors whose warps are not known.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapNodesTest,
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

TEST(MapGraphTest, ALaterMapFillsItsTenClassesAndDrawsTheStarDock) {
  std::vector<SectorView> views(3);
  for (int s = 1; s <= 3; ++s) {
    views[static_cast<std::size_t>(s - 1)].Sector = s;
    views[static_cast<std::size_t>(s - 1)].State = KnownState::Complete;
    views[static_cast<std::size_t>(s - 1)].Warps = {s % 3 + 1};
    views[static_cast<std::size_t>(s - 1)].Later = LaterSectorFacts{};
  }
  views[0].PortClass = 9;
  views[0].PortName = "Stargate Alpha I";
  views[0].Later->StarDock = true;
  // In this game 4 is a port class of its own, even without a name, so the node takes
  // kClassFills[4]; in the classic records above the same number with "None" means no port.
  views[1].PortClass = 4;  // a dump's: no name
  const KnownGraph graph(views);
  const MapGraph map = BuildMapGraph(views, graph, WholeMapSelection(graph));
  EXPECT_EQ(Attribute(NodeAttributes(NodeOf(map, 1)), "fillcolor"), kClassFills[9]);
  EXPECT_EQ(Attribute(NodeAttributes(NodeOf(map, 1)), "shape"), "star");
  EXPECT_EQ(Attribute(NodeAttributes(NodeOf(map, 2)), "fillcolor"), kClassFills[4]);
  EXPECT_EQ(Attribute(NodeAttributes(NodeOf(map, 2)), "class"), "sector complete class-4");
  EXPECT_EQ(Attribute(NodeAttributes(NodeOf(map, 3)), "fillcolor"), kNoPortFill);
  EXPECT_EQ(Attribute(NodeAttributes(NodeOf(map, 3)), "shape"), "<none>");
  const std::string legend = Attribute(map.GraphAttributes, "label");
  EXPECT_NE(legend.find("port class 9"), std::string::npos);
  EXPECT_NE(legend.find("StarDock"), std::string::npos);
  // Every fill apart from the others.
  const std::set<std::string> fills(std::begin(kClassFills), std::end(kClassFills));
  EXPECT_EQ(fills.size(), 10u);
  EXPECT_EQ(fills.count(kNoPortFill), 0u);
}

TEST(MapGraphTest, HighlightsThePathAndDrawsItsEndNeverSeen) {
  const MapGraph map = BuildMapGraph(kUniverse, kGraph, *PathSelection(kGraph, 3, 6));
  EXPECT_EQ(map.Layout, "neato");
  // The path's end is drawn as a sector, not as an unexplored one.
  EXPECT_EQ(Sectors(map), (std::vector<int>{1, 2, 3, 4, 6}));
  // Only the edges that the path 3, 4, 6 runs along carry the path flag. Sector 5 is not in the
  // picture, since its one known neighbour, 1, is off the path.
  EXPECT_EQ(Lines(map), (std::vector<Line>{{1, 2, true, false},
                                           {1, 3, false, false},
                                           {2, 4, true, false},
                                           {3, 4, true, true},
                                           {4, 6, false, true}}));
  const MapNode& six = NodeOf(map, 6);
  // Both the words and the dotted outline differ from those of an unexplored 6, which reads
  // "(unexplored)" and has no fill. As the path's end, 6 is one of the selected sectors here.
  EXPECT_EQ(six.Description, "Sector 6 (never seen)\nPort: not known\nWarps: not known");
  EXPECT_EQ(Attribute(NodeAttributes(six), "style"), "filled,dotted");
  EXPECT_EQ(Attribute(NodeAttributes(six), "color"), kPathColour);
  EXPECT_EQ(Attribute(NodeAttributes(NodeOf(map, 1)), "color"), "<none>");
  EXPECT_EQ(Attribute(EdgeAttributes(map.Edges[3]), "color"), kPathColour);
}

// The centre and a path's ends carry a second ring and the class "mark"; no other does.
TEST(MapGraphTest, RingsTheCentreAndThePathsEndsTwice) {
  struct MarkCase {
    MapSelection selection;
    std::vector<int> marked;
  };
  const MarkCase cases[] = {
      {AroundSelection(kGraph, 4, 1), {4}},
      {*PathSelection(kGraph, 1, 4), {1, 4}},
      {*PathSelection(kGraph, 3, 6), {3, 6}},
      {WholeMapSelection(kGraph), {}},
  };
  for (const MarkCase& c : cases) {
    const MapGraph map = BuildMapGraph(kUniverse, kGraph, c.selection);
    // Collected separately, one from the drawn ring and one from the class, so that neither can be
    // set without the other unnoticed. The space in " mark" makes it a word of its own at the end
    // of the class list. Nodes come in ascending order, so the expected lists must too.
    std::vector<int> ringed, classed;
    for (const MapNode& node : map.Nodes) {
      if (Attribute(NodeAttributes(node), "peripheries") == "2") ringed.push_back(node.Sector);
      if (Attribute(NodeAttributes(node), "class").ends_with(" mark"))
        classed.push_back(node.Sector);
    }
    EXPECT_EQ(ringed, c.marked);
    EXPECT_EQ(classed, c.marked);
  }
  // On the path the path's heavier line stays; elsewhere the ring's own.
  const MapGraph path = BuildMapGraph(kUniverse, kGraph, *PathSelection(kGraph, 1, 4));
  EXPECT_EQ(Attribute(NodeAttributes(NodeOf(path, 1)), "penwidth"), "3");
  const MapGraph around = BuildMapGraph(kUniverse, kGraph, AroundSelection(kGraph, 4, 1));
  EXPECT_EQ(Attribute(NodeAttributes(NodeOf(around, 4)), "penwidth"), "2");
}

std::vector<int> UnexploredSectors(const MapGraph& map) {
  std::vector<int> sectors;
  for (const MapNode& node : map.Nodes)
    if (node.Unexplored) sectors.push_back(node.Sector);
  return sectors;
}

std::vector<Line> UnexploredLines(const MapGraph& map) {
  std::vector<Line> lines;
  for (const MapEdge& e : map.Edges)
    if (e.ToUnexplored) lines.push_back({e.From, e.To, e.BothWays, e.OnPath});
  return lines;
}

// 4 is complete and leads to 6, never seen: the one place where this map can grow. 5 and 8
// are only seen: they are sectors, not unexplored ones. 7's warp to 4001 is no sector.
TEST(MapGraphTest, DrawsWhereTheKnownMapEnds) {
  const MapGraph whole = BuildMapGraph(kUniverse, kGraph, WholeMapSelection(kGraph));
  EXPECT_EQ(UnexploredSectors(whole), (std::vector<int>{6}));
  EXPECT_EQ(UnexploredLines(whole), (std::vector<Line>{{4, 6, false, false}}));
  const MapNode& six = NodeOf(whole, 6);
  EXPECT_EQ(six.Description, "Sector 6 (unexplored)\nNever seen\nReached from 4");
  EXPECT_EQ(Attribute(NodeAttributes(six), "id"), "unexplored-6");
  EXPECT_EQ(Attribute(NodeAttributes(six), "class"), "unexplored");
  EXPECT_EQ(Attribute(NodeAttributes(six), "style"), "solid");  // open: no fill
  const auto to_six = std::find_if(whole.Edges.begin(), whole.Edges.end(),
                                   [](const MapEdge& e) { return e.ToUnexplored; });
  ASSERT_NE(to_six, whole.Edges.end());
  EXPECT_EQ(Attribute(EdgeAttributes(*to_six), "class"), "warp to-unexplored");
  // The drawn sectors come first, ascending, then the unexplored ones.
  EXPECT_EQ(Sectors(whole).back(), 6);

  // In a part of the map, only what its own complete sectors lead to.
  EXPECT_EQ(UnexploredSectors(BuildMapGraph(kUniverse, kGraph, AroundSelection(kGraph, 4, 1))),
            (std::vector<int>{6}));
  // The picture holds 1, 2, 3 and 5. Both 2 and 3 lead to 4, which is outside it but has a record,
  // so 4 is not drawn as unexplored; and without 4 nothing here leads to 6.
  EXPECT_EQ(UnexploredSectors(BuildMapGraph(kUniverse, kGraph, AroundSelection(kGraph, 1, 1))),
            (std::vector<int>{}));

  const MapGraph bare = BuildMapGraph(kUniverse, kGraph, WholeMapSelection(kGraph),
                                      MapGraphOptions{.Frontier = false});
  EXPECT_EQ(UnexploredSectors(bare), (std::vector<int>{}));
  EXPECT_EQ(UnexploredLines(bare), (std::vector<Line>{}));
  EXPECT_EQ(Sectors(bare), kKnown);
}

TEST(MapGraphTest, UnexploredSectorsShareOneNodeAndNameWhatLeadsThere) {
  // 50 is reached from both sectors and 60 from one, so 50 must give a single node with two edges,
  // and its tooltip must name both sources.
  const std::vector<SectorView> table = Table({
      {1, CompleteWith(4, "None", {50, 2, 0, 0, 0, 0, 0})},
      {2, CompleteWith(4, "None", {50, 60, 1, 0, 0, 0, 0})},
  });
  const KnownGraph graph(table);
  const MapGraph map = BuildMapGraph(table, graph, WholeMapSelection(graph));
  EXPECT_EQ(UnexploredSectors(map), (std::vector<int>{50, 60}));
  EXPECT_EQ(
      UnexploredLines(map),
      (std::vector<Line>{{1, 50, false, false}, {2, 50, false, false}, {2, 60, false, false}}));
  EXPECT_EQ(NodeOf(map, 50).Description, "Sector 50 (unexplored)\nNever seen\nReached from 1, 2");
}

// A chain 1 -> 2 -> ... -> n, its last sector leading to n + 1, never seen.
std::vector<SectorView> Chain(int n) {
  // n has to stay below kSectorCount: the last warp goes to n + 1, and a warp past the last sector
  // is not drawn, so the chain would lose its unexplored end.
  std::map<int, SectorRecord> sectors;
  for (int s = 1; s <= n; ++s)
    sectors[s] = CompleteWith(4, "None", {static_cast<std::int16_t>(s + 1), 0, 0, 0, 0, 0, 0});
  return Table(sectors);
}

TEST(MapGraphTest, ChoosesTheLayoutByTheNodesItDraws) {
  // The limit itself still belongs to neato; the switch comes with one node more. What counts is
  // the nodes drawn, unexplored ones included, as the chain below shows: the same sectors get
  // neato without the frontier and sfdp with it.
  EXPECT_STREQ(LayoutFor(1), "neato");
  EXPECT_STREQ(LayoutFor(kNeatoUpTo), "neato");
  EXPECT_STREQ(LayoutFor(kNeatoUpTo + 1), "sfdp");
  EXPECT_STREQ(LayoutFor(kSectorCount), "sfdp");

  // kNeatoUpTo sectors, and one more once the unexplored sector is drawn.
  const std::vector<SectorView> chain = Chain(static_cast<int>(kNeatoUpTo));
  const KnownGraph graph(chain);
  const MapGraph bare =
      BuildMapGraph(chain, graph, WholeMapSelection(graph), MapGraphOptions{.Frontier = false});
  EXPECT_EQ(bare.Layout, "neato");
  EXPECT_EQ(Attribute(bare.GraphAttributes, "layout"), "neato");
  EXPECT_EQ(Attribute(bare.GraphAttributes, "overlap"), "false");
  const MapGraph map = BuildMapGraph(chain, graph, WholeMapSelection(graph));
  EXPECT_EQ(map.Nodes.size(), kNeatoUpTo + 1);
  EXPECT_EQ(map.Layout, "sfdp");
  EXPECT_EQ(Attribute(map.GraphAttributes, "layout"), "sfdp");
  EXPECT_EQ(Attribute(map.GraphAttributes, "overlap"), "prism20");
  // Both from a fixed seed: the same map, the same picture.
  EXPECT_EQ(Attribute(bare.GraphAttributes, "start"), "1");
  EXPECT_EQ(Attribute(map.GraphAttributes, "start"), "1");
}

TEST(MapGraphTest, LimitsABitmapsLongerSideInInches) {
  struct SizeCase {
    // Inches are pixels over 96, cut off after three decimals rather than rounded: 4096 / 96 =
    // 42.6667 gives 42.666 and 100 / 96 = 1.0417 gives 1.041. Rounded up, 42.667 inches would make
    // 4096.03 pixels, more than the limit.
    int pixels;
    const char* size;
  };
  for (const SizeCase& c : {SizeCase{4096, "42.666,42.666"}, SizeCase{500, "5.208,5.208"},
                            SizeCase{96, "1.000,1.000"}, SizeCase{100, "1.041,1.041"}}) {
    // Built anew for each case because LimitPictureSize changes the map it is given, and the check
    // that no size is set yet would fail on a used one.
    MapGraph map = BuildMapGraph(kUniverse, kGraph, WholeMapSelection(kGraph));
    EXPECT_EQ(Attribute(map.GraphAttributes, "size"), "<none>");
    LimitPictureSize(map, c.pixels);
    EXPECT_EQ(Attribute(map.GraphAttributes, "size"), c.size) << c.pixels;
  }
}

struct LegendCase {
  const char* name;
  MapSelection selection;
  MapGraphOptions options;
  // The rows that depend on the picture. Never seen is for a selected sector without a record,
  // unexplored for a node added at the edge of the known map; sector 6 is one or the other,
  // depending on the selection.
  bool never_seen, path, unexplored;
  const char* mark;  // the marked sectors' row, or nullptr
  friend void PrintTo(const LegendCase& c, std::ostream* out) { *out << c.name; }
};

class MapLegendTest : public testing::TestWithParam<LegendCase> {};

TEST_P(MapLegendTest, NamesEveryFillAndWhatThePictureHolds) {
  const MapGraph map = BuildMapGraph(kUniverse, kGraph, GetParam().selection, GetParam().options);
  // Looks up the attribute itself instead of calling Attribute, since the Html flag matters too:
  // it makes the label a table and not plain text.
  const auto label = std::find_if(map.GraphAttributes.begin(), map.GraphAttributes.end(),
                                  [](const MapAttribute& a) { return a.Name == "label"; });
  ASSERT_NE(label, map.GraphAttributes.end());
  EXPECT_TRUE(label->Html);
  const std::string& legend = label->Value;
  EXPECT_NE(legend.find("id=\"legend\""), std::string::npos);
  // These rows stand in the legend in all cases, even for the picture of sector 7 alone, which has
  // one port class and no warps.
  for (const char* text :
       {">no port<", ">port class 0<", ">port class 1<", ">port class 2<", ">port class 3<",
        ">seen only (warps not known)<", ">warps both ways<", ">a warp known one way<"}) {
    EXPECT_NE(legend.find(text), std::string::npos) << text;
  }
  // The > and < around the words ask for a whole cell. Without them "never seen" would also be
  // found in the text of the unexplored row, and this check would fail for the whole map.
  EXPECT_EQ(legend.find(">never seen<") != std::string::npos, GetParam().never_seen);
  EXPECT_EQ(legend.find(">on the path<") != std::string::npos, GetParam().path);
  EXPECT_EQ(legend.find(">unexplored: never seen, a known warp leads there<") != std::string::npos,
            GetParam().unexplored);
  EXPECT_EQ(legend.find("\u25CE") != std::string::npos, GetParam().mark != nullptr);
  if (GetParam().mark != nullptr) {
    EXPECT_NE(legend.find(std::string(">") + GetParam().mark + "<"), std::string::npos) << legend;
  }
}

// Around 6 and on the path from 3 to 6, sector 6 is itself selected, so it counts as never seen
// and leaves no unexplored node. The path from 1 to 4 ends at 4, whose warp to 6 brings the
// unexplored row. From 7 to 7 there is a path row although no edge is drawn.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapLegendTest,
    testing::Values(LegendCase{"whole", WholeMapSelection(kGraph), {}, false, false, true, nullptr},
                    LegendCase{"whole_without_frontier",
                               WholeMapSelection(kGraph),
                               {.Frontier = false},
                               false,
                               false,
                               false,
                               nullptr},
                    LegendCase{"around_never_seen",
                               AroundSelection(kGraph, 6, 1),
                               {},
                               true,
                               false,
                               false,
                               "the centre, sector 6"},
                    LegendCase{"path",
                               *PathSelection(kGraph, 1, 4),
                               {},
                               false,
                               true,
                               true,
                               "the path's start (1) and end (4)"},
                    LegendCase{"path_never_seen",
                               *PathSelection(kGraph, 3, 6),
                               {},
                               true,
                               true,
                               false,
                               "the path's start (3) and end (6)"},
                    LegendCase{"path_of_no_hops",
                               *PathSelection(kGraph, 7, 7),
                               {},
                               false,
                               true,
                               false,
                               "the path's start and end (7)"}),
    [](const testing::TestParamInfo<LegendCase>& param_info) {
      return std::string(param_info.param.name);
    });

// ---- DOT text --------------------------------------------------------------------------

TEST(MapDotTextTest, NamesNodesByNumberWithTheirTooltips) {
  const std::string dot =
      MapDotText(BuildMapGraph(kUniverse, kGraph, AroundSelection(kGraph, 1, 1)));
  EXPECT_EQ(dot.rfind("digraph \"Quarnel map\" {\ngraph [layout=\"neato\", ", 0), 0u);
  EXPECT_EQ(dot.substr(dot.size() - 2), "}\n");
  // Shows three replacements in one tooltip: line breaks become a backslash and an n, the quote in
  // the port's name gets a backslash, and the backslash before N becomes a full-width one. Left as
  // it was, \N would be expanded by Graphviz to the node's name.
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

TEST(MapDotTextTest, IsReadBackByGraphvizNodeForNode) {
  const MapGraph map = BuildMapGraph(kUniverse, kGraph, WholeMapSelection(kGraph));
  const std::string dot = MapDotText(map);
  // agmemread gives null when the text is not valid DOT, so this is checked before the graph is
  // used. The deleter closes the graph even when an ASSERT leaves the test early.
  const std::unique_ptr<Agraph_t, GraphClose> graph(agmemread(dot.c_str()));
  ASSERT_NE(graph, nullptr);
  // DOT creates a node for any name an edge mentions, so an edge to a sector without a node line
  // of its own would raise this count above the map's.
  EXPECT_EQ(agnnodes(graph.get()), static_cast<int>(map.Nodes.size()));
  EXPECT_EQ(agnedges(graph.get()), static_cast<int>(map.Edges.size()));
  char two[] = "2", tooltip[] = "tooltip", dir[] = "dir";
  // The 0 asks for a lookup without creating; with 1 a missing node would be made on the spot and
  // the null check could not catch it. The edge lookup below passes 0 for the same reason.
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

class TooltipValuesTest : public testing::TestWithParam<TooltipCase> {};

TEST_P(TooltipValuesTest, KeepGraphvizFromReadingEscapes) {
  EXPECT_EQ(TooltipValue(GetParam().text), GetParam().value);
}

// Quotes pass through unchanged at this step; they are escaped when MapDotText writes the value
// between quotes. Escaping them here as well would put a visible backslash into the tooltip.
INSTANTIATE_TEST_SUITE_P(Cases, TooltipValuesTest,
                         testing::Values(TooltipCase{"plain", "plain"},
                                         TooltipCase{"two\nlines", "two\\nlines"},
                                         TooltipCase{"back\\N", "back\uFF3CN"},
                                         TooltipCase{"say \"hi\"", "say \"hi\""}));

}  // namespace
}  // namespace quarnel
