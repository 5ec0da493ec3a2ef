// Graphviz's first layout of a map, by both engines: a position for every sector, none on
// another at the size the page draws them, warps short beside the map's breadth, and the
// same layout for the same map.
#include "serve/graphviz_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace quarnel {
namespace {

// Sectors 1 to width * height in rows, each warping to the next in its row and the one
// below; sector 0 stands alone, and a warp to itself and one to a sector not drawn are
// given too.
LayoutGraph Grid(int width, int height) {
  LayoutGraph graph;
  for (int sector = 0; sector <= width * height; ++sector) graph.Nodes.push_back(sector);
  for (int sector = 1; sector <= width * height; ++sector) {
    if (sector % width != 0) graph.Edges.emplace_back(sector, sector + 1);
    if (sector + width <= width * height) graph.Edges.emplace_back(sector, sector + width);
  }
  graph.Edges.emplace_back(1, 1);
  graph.Edges.emplace_back(2, width * height + 50);
  return graph;
}

double Distance(Point a, Point b) {
  return std::hypot(a.X - b.X, a.Y - b.Y);
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

TEST(GraphvizLayoutTest, PlacesEverySectorApartWithItsNeighboursNear) {
  struct Case {
    int Width, Height;
    const char* Engine;
  };
  for (const Case& c : {Case{8, 6, "neato"}, Case{25, 20, "sfdp"}}) {
    SCOPED_TRACE(c.Engine);
    const LayoutGraph graph = Grid(c.Width, c.Height);
    EXPECT_EQ(LayoutSettingsFor(graph.Nodes.size()).Engine, c.Engine);
    const Positions positions = GraphvizLayout(graph);
    ASSERT_EQ(positions.size(), graph.Nodes.size());
    std::vector<double> apart;
    double nearest = INFINITY;
    for (auto a = positions.begin(); a != positions.end(); ++a) {
      EXPECT_TRUE(std::isfinite(a->second.X) && std::isfinite(a->second.Y)) << a->first;
      for (auto b = std::next(a); b != positions.end(); ++b) {
        apart.push_back(Distance(a->second, b->second));
        nearest = std::min(nearest, apart.back());
      }
    }
    EXPECT_GE(nearest, 12);  // the page's circles, 12 points wide, never touch
    std::vector<double> warps;
    for (auto [a, b] : graph.Edges)
      if (a != b && positions.contains(b))
        warps.push_back(Distance(positions.at(a), positions.at(b)));
    EXPECT_LT(Median(warps) * 3, Median(apart));
    // The same map again: the same layout, but for the last bits of a double.
    const Positions again = GraphvizLayout(graph);
    ASSERT_EQ(again.size(), positions.size());
    double moved = 0;
    for (const auto& [sector, point] : again)
      moved = std::max(moved, Distance(point, positions.at(sector)));
    EXPECT_LT(moved, 0.01);
  }
}

TEST(GraphvizLayoutTest, AnEmptyMapHasNoPositions) {
  EXPECT_TRUE(GraphvizLayout(LayoutGraph{}).empty());
}

}  // namespace
}  // namespace quarnel
