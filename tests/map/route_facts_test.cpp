// The hazards a route avoids and the plot steps it marks, over hand-made views.
#include "map/route_facts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace quarnel {
namespace {

using ::testing::ElementsAre;

SectorView Later(int sector, LaterSectorFacts facts) {
  SectorView view;
  view.Sector = sector;
  view.State = KnownState::Complete;
  view.Later = std::move(facts);
  return view;
}

TEST(RouteFactsTest, HazardsAreOthersFightersMinesAndNavHaz) {
  struct Case {
    LaterSectorFacts facts;
    bool hazard;
  };
  LaterSectorFacts yours, theirs, mines, navhaz, calm, none;
  yours.SectorFighters = Fighters{20, "yours", "Defensive"};
  theirs.SectorFighters = Fighters{1, "Zyrain", "Toll"};
  mines.Mines = 3;
  navhaz.NavHaz = 5;
  calm.NavHaz = 0;
  const Case cases[] = {{yours, false}, {theirs, true}, {mines, true},
                        {navhaz, true}, {calm, false},  {none, false}};
  for (const Case& c : cases) EXPECT_EQ(IsHazard(Later(1, c.facts)), c.hazard);
  SectorView classic;
  classic.Sector = 2;
  EXPECT_FALSE(IsHazard(classic));

  const std::vector<SectorView> views = {Later(1, theirs), Later(2, mines), Later(3, yours)};
  SectorSet set;
  const int ends[] = {2};
  AddHazards(set, views, ends);
  EXPECT_TRUE(set.Contains(1));
  EXPECT_FALSE(set.Contains(2)) << "an end of the route";
  EXPECT_FALSE(set.Contains(3));
}

TEST(RouteFactsTest, PlotOnlyStepsAreThoseNoDisplayGave) {
  // 1 -> 2 by display, 2 -> 3 by plot only, 3 -> 4 by both.
  const KnownWarps known{
      {KnownState::Complete, KnownState::Seen, KnownState::Seen, KnownState::Unknown},
      {0, 1, 2, 4, 4},
      {2, 3, 4, 4},
      {0, 1, 1, 0}};
  EXPECT_THAT(PlotOnlySteps(known, {1, 2, 3, 4}), ElementsAre(false, true, false));
  EXPECT_THAT(PlotOnlySteps(known, {4}), ElementsAre());
}

}  // namespace
}  // namespace quarnel
