// The summary panel's figures apart from the screen: the sector counts and their
// percentages of 4000 as the panel writes them.
#include "database/summary_figures.h"

#include <gtest/gtest.h>

#include <limits>

namespace quarnel {
namespace {

TEST(PercentTextTest, HundredthsOfFourThousand) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "  0.00"},    {1, "  0.03"},    {2, "  0.05"},      {66, "  1.65"},
      {500, " 12.50"},  {1234, " 30.85"}, {1300, " 32.50"},   {3999, " 99.98"},
      {4000, "100.00"}, {-7, "  0.00"},   {40000, "1000.00"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(PercentText(v), text) << v;
}

TEST(PercentTextTest, ThePanelsFigureSaturatesAt999Point99) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "  0.00"},     {4000, "100.00"},   {39999, "999.98"},
      {40000, "999.99"}, {400000, "999.99"}, {std::numeric_limits<std::int32_t>::max(), "999.99"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(PanelPercentText(v), text) << v;
}

TEST(SectorFiguresTest, TheThreeCountsOfThePanel) {
  DatabaseStats stats;
  stats.PortsOfClass = {1, 2, 3, 4};
  stats.PortsTotal = 10;
  stats.SectorsWithAllInfo = 1234;
  stats.SectorsWithNotAllInfo = 66;
  const SectorFigures figures = SectorFiguresOf(stats);
  EXPECT_EQ(figures.WithWarps, 1234);
  EXPECT_EQ(figures.WithoutWarps, 66);
  EXPECT_EQ(figures.Total, 1300);
}

}  // namespace
}  // namespace quarnel
