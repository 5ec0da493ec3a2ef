// Where sectors stand: the first layout once, new sectors beside their neighbours, nothing
// placed ever moving, and the layout kept in its cache file across restarts.
#include "serve/map_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "serve/layout_cache.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

double Distance(Point a, Point b) {
  return std::hypot(a.X - b.X, a.Y - b.Y);
}

// A first layout that puts node n at (100 n, 0), and counts its calls.
struct LineLayout {
  // A pointer, so that copies of this functor add to the same count and operator() can stay const.
  int* Calls;
  Positions operator()(const LayoutGraph& graph) const {
    ++*Calls;
    Positions positions;
    for (int node : graph.Nodes) positions[node] = {100.0 * node, 0};
    return positions;
  }
};

// Stands in wherever some sectors are already placed: asking for a whole new layout then fails the
// test.
FirstLayout NeverCalled() {
  return [](const LayoutGraph&) -> Positions {
    ADD_FAILURE() << "the whole map was laid out again";
    return {};
  };
}

TEST(MapLayoutTest, TheFirstLayoutIsTakenWhole) {
  int calls = 0;
  Positions positions;
  const LayoutGraph graph{{1, 2, 3}, {{1, 2}, {2, 3}}};
  // The result is the number of nodes placed by this call: 3 at first, then 0 below, when the same
  // graph has nothing new.
  EXPECT_EQ(PlaceNewNodes(positions, graph, LineLayout{&calls}), 3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(positions, (Positions{{1, {100, 0}}, {2, {200, 0}}, {3, {300, 0}}}));
  EXPECT_EQ(PlaceNewNodes(positions, graph, NeverCalled()), 0);
}

// Sectors 1, 2 and 3 start at x = 100, 200 and 300, so their warps are 100 long. The new ones are
// held to that scale with wide margins, since their exact places are not fixed, while the old ones
// must match exactly.
TEST(MapLayoutTest, ANewSectorStandsBesideItsNeighbourAndNothingMoves) {
  int calls = 0;
  Positions positions;
  PlaceNewNodes(positions, {{1, 2, 3}, {{1, 2}, {2, 3}}}, LineLayout{&calls});
  const Positions before = positions;
  // 4 hangs off 3; 5 off 4, not placed before it; 6 between 1 and 2.
  const LayoutGraph grown{{1, 2, 3, 4, 5, 6}, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {1, 6}, {2, 6}}};
  EXPECT_EQ(PlaceNewNodes(positions, grown, NeverCalled()), 3);
  for (const auto& [sector, point] : before) EXPECT_EQ(positions.at(sector), point) << sector;
  const double length = 100;  // the warps' length in the first layout
  // From 50 to 150 passes.
  EXPECT_NEAR(Distance(positions.at(4), positions.at(3)), length, length * 0.5);
  EXPECT_NEAR(Distance(positions.at(5), positions.at(4)), length, length * 0.5);
  // Nearer its neighbour than any other sector, and never on top of one.
  for (auto [sector, neighbour] : {std::pair{4, 3}, std::pair{5, 4}}) {
    for (const auto& [other, point] : positions) {
      if (other == sector || other == neighbour) continue;
      // The tiny allowance lets another sector be just as near as the neighbour without rounding
      // deciding the test.
      EXPECT_LT(Distance(positions.at(sector), positions.at(neighbour)),
                Distance(positions.at(sector), point) + 1e-9)
          << sector << " beside " << other;
    }
  }
  for (const auto& [a, pa] : positions) {
    for (const auto& [b, pb] : positions) {
      // Takes each pair once and skips a sector paired with itself, whose distance of 0 would
      // fail.
      if (a < b) {
        EXPECT_GT(Distance(pa, pb), length * 0.4) << a << " and " << b;
      }
    }
  }
  // Halfway between 1 at (100, 0) and 2 at (200, 0). Sector 6 may stand up to 160 away, so it has
  // room to keep clear of both.
  const Point middle{150, 0};
  EXPECT_LT(Distance(positions.at(6), middle), 1.6 * length);
}

// 8 and 9 warp only to each other, so no placed sector can anchor them. They must land beyond x =
// 200, where the rightmost placed sector stands, and more than half a warp's length apart.
TEST(MapLayoutTest, APartOfTheMapWithNoPlacedNeighbourGoesToTheRight) {
  int calls = 0;
  Positions positions;
  PlaceNewNodes(positions, {{1, 2}, {{1, 2}}}, LineLayout{&calls});
  EXPECT_EQ(PlaceNewNodes(positions, {{1, 2, 8, 9}, {{1, 2}, {8, 9}}}, NeverCalled()), 2);
  EXPECT_GT(positions.at(8).X, 200);
  EXPECT_GT(positions.at(9).X, 200);
  EXPECT_GT(Distance(positions.at(8), positions.at(9)), 50);
}

// An absolute cache folder wins; a relative, empty or null one falls back to .cache under the home
// folder. With neither there is no folder, given as an empty string.
TEST(MapLayoutTest, TheCacheFolderFollowsTheEnvironment) {
  EXPECT_EQ(LayoutCacheFolder("/x/cache", "/home/p"), "/x/cache/quarnel");
  EXPECT_EQ(LayoutCacheFolder("relative", "/home/p"), "/home/p/.cache/quarnel");
  EXPECT_EQ(LayoutCacheFolder("", "/home/p"), "/home/p/.cache/quarnel");
  EXPECT_EQ(LayoutCacheFolder(nullptr, "/home/p"), "/home/p/.cache/quarnel");
  EXPECT_EQ(LayoutCacheFolder(nullptr, nullptr), "");
  const std::string a = LayoutCachePath("/c", "/maps/A.DAT");
  EXPECT_TRUE(a.starts_with("/c/layout-") && a.ends_with(".txt")) << a;
  // The name depends on the database's path alone: the same path finds its file again after a
  // restart, and another path gets another file.
  EXPECT_EQ(a, LayoutCachePath("/c", "/maps/A.DAT"));
  EXPECT_NE(a, LayoutCachePath("/c", "/maps/B.DAT"));
}

class LayoutCacheTest : public ::testing::Test {
 protected:
  test::ScratchDir dir_;
  // Must be declared after dir_, which its initializer uses, as members are built in order of
  // declaration.
  std::string cache_ = dir_.File("cache/quarnel/layout-1.txt");
};

TEST_F(LayoutCacheTest, PositionsComeBackAsTheyWereAfterARestart) {
  // No file at all is nullopt, unlike a file that is there but of no use, which reads as empty
  // positions.
  EXPECT_EQ(ReadLayoutCache(cache_, "/maps/A.DAT"), std::nullopt);
  int calls = 0;
  Positions first;
  const LayoutGraph graph{{1, 2, 3}, {{1, 2}, {2, 3}}};
  PlaceNewNodes(first, graph, [&](const LayoutGraph& g) {
    Positions p = LineLayout{&calls}(g);
    // A negative and a fractional number, both exact in binary, so the file's text can be compared
    // as well as the values.
    p[2] = {-12.25, 0.5};
    return p;
  });
  WriteLayoutCache(cache_, "/maps/A.DAT", first);
  std::optional<Positions> again = ReadLayoutCache(cache_, "/maps/A.DAT");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, first);
  // Positions read from the file count as placed, so nothing is laid out again.
  EXPECT_EQ(PlaceNewNodes(*again, graph, NeverCalled()), 0);
  EXPECT_EQ(dir_.Read("cache/quarnel/layout-1.txt"),
            "quarnel layout 1\ndatabase /maps/A.DAT\n1 100 0\n2 -12.25 0.5\n3 300 0\n");
}

TEST_F(LayoutCacheTest, AFileOfAnotherDatabaseOrWithBadLinesKeepsNothing) {
  WriteLayoutCache(cache_, "/maps/A.DAT", {{1, {1, 2}}});
  EXPECT_EQ(ReadLayoutCache(cache_, "/maps/B.DAT"), Positions{});
  const std::string head = "quarnel layout 1\ndatabase /maps/A.DAT\n";
  // Each text has one fault: another format number, too few or too many fields, sector 0, a sector
  // that is no number, or stray bytes. One bad line drops the good ones too, as with "1 1 2"
  // before the \xff. The lengths 9 and 3 are given because a string built from the literal alone
  // would stop at its zero byte.
  for (const std::string& text :
       {std::string("quarnel layout 2\ndatabase /maps/A.DAT\n1 1 2\n"), head + "1 1\n",
        head + "1 1 2 3\n", head + "0 1 2\n", head + "x 1 2\n",
        head + std::string("1 1 2\n\xff\x00\n", 9), std::string("\x00\x01\x02", 3)}) {
    dir_.Write("cache/quarnel/layout-1.txt", text);
    EXPECT_EQ(ReadLayoutCache(cache_, "/maps/A.DAT"), Positions{}) << text;
  }
  // Well-formed lines are kept, with gaps between sector numbers and exponents allowed: 1e2 reads
  // as 100.
  dir_.Write("cache/quarnel/layout-1.txt", head + "1 1 2\n7 -3.5 1e2\n");
  EXPECT_EQ(ReadLayoutCache(cache_, "/maps/A.DAT"), (Positions{{1, {1, 2}}, {7, {-3.5, 100}}}));
}

}  // namespace
}  // namespace quarnel
