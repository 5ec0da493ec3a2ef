// The known graph and the routes over it, in tables of small universes with known answers.
#include "map/routes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/universe.h"

namespace quarnel {
namespace {

using test::Universe;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<int> Out(const KnownGraph& graph, int sector) {
  const auto warps = graph.WarpsOut(sector);
  return {warps.begin(), warps.end()};
}

std::vector<int> In(const KnownGraph& graph, int sector) {
  const auto warps = graph.WarpsIn(sector);
  return {warps.begin(), warps.end()};
}

// --- the known graph -------------------------------------------------------------------

TEST(KnownGraphTest, WarpsWhoseStartsDoNotFitAreRefused) {
  const KnownState c = KnownState::Complete;
  const KnownWarps cases[] = {
      {{c, c}, {0, 1}, {2}, {}},        // a start short
      {{c, c}, {0, 1, 3}, {2, 1}, {}},  // the last list runs past the warps
      {{c, c}, {0, 5, 2}, {2, 1}, {}},  // a list in the middle runs past them
      {{c, c}, {1, 1, 2}, {2, 1}, {}},  // the first list does not start at the block's start
      {{c, c}, {0, 2, 1}, {2, 1}, {}},  // a list ends before it starts
  };
  for (const KnownWarps& known : cases) EXPECT_THROW(KnownGraph{known}, std::invalid_argument);
  const KnownGraph fits(KnownWarps{{c, c}, {0, 1, 2}, {2, 1}, {}});
  EXPECT_THAT(Out(fits, 2), ElementsAre(1));
}

TEST(KnownGraphTest, OnlyCompleteRecordsGiveWarpsAndOnlyRealOtherSectors) {
  Universe u;
  u.Complete(1, {2, 1, 4001, 3, 2, -5, 4000})  // itself, above 4000, a duplicate, negative
      .Complete(2, {1, 2, 3, 4, 5, 6, 7})      // the seventh slot counts
      .Seen(3, 1, "Seen Port", {1, 2})         // stored warps of a record not complete
      .Complete(4, {});
  const KnownGraph g = u.Graph();
  EXPECT_THAT(Out(g, 1), ElementsAre(2, 3, 4000));
  EXPECT_THAT(Out(g, 2), ElementsAre(1, 3, 4, 5, 6, 7));
  EXPECT_THAT(Out(g, 3), IsEmpty());
  EXPECT_THAT(Out(g, 4), IsEmpty());
  EXPECT_THAT(Out(g, 5), IsEmpty());
  EXPECT_THAT(In(g, 1), ElementsAre(2)) << "3 is not complete, so its warp is not known";
  EXPECT_THAT(In(g, 3), ElementsAre(1, 2));
  EXPECT_THAT(In(g, 4000), ElementsAre(1));
  EXPECT_TRUE(g.HasWarp(2, 7));
  EXPECT_FALSE(g.HasWarp(3, 1));
  EXPECT_TRUE(g.IsComplete(4));
  EXPECT_FALSE(g.IsComplete(3));
  EXPECT_FALSE(g.IsComplete(5));
}

// The warps into a few sectors from one walk are WarpsIn's lists, a sector asked twice
// included.
TEST(KnownGraphTest, WarpsIntoAFewSectorsAreWarpsIn) {
  Universe u;
  u.Complete(1, {2, 3, 4000})
      .Complete(2, {1, 3})
      .Complete(3, {1})
      .Seen(5, 1, "Seen Port", {1})
      .Complete(4000, {3, 3});
  const KnownGraph g = u.Graph();
  const std::vector<int> asked = {3, 1, 4000, 3, 6};
  const std::vector<std::vector<int>> into = WarpsInto(g, asked);
  ASSERT_EQ(into.size(), asked.size());
  for (std::size_t k = 0; k < asked.size(); ++k) EXPECT_EQ(into[k], In(g, asked[k])) << asked[k];
  EXPECT_THAT(into[0], ElementsAre(1, 2, 4000));
  EXPECT_THAT(into[1], ElementsAre(2, 3)) << "5 is not complete";
  EXPECT_THAT(into[4], IsEmpty());
}

// A universe of another size: the graph, its routes and its sector lists follow its count.
TEST(KnownGraphTest, AnyCountOfSectors) {
  std::vector<SectorView> views(20000);
  for (std::size_t at = 0; at < views.size(); ++at) views[at].Sector = static_cast<int>(at + 1);
  const auto complete = [&views](int sector, std::vector<int> warps) {
    views[static_cast<std::size_t>(sector - 1)].State = KnownState::Complete;
    views[static_cast<std::size_t>(sector - 1)].Warps = std::move(warps);
  };
  complete(1, {15000, 1, 9, 8, 7, 6, 5, 4, 20001});  // more than seven, one past the count
  complete(15000, {19999});
  complete(19999, {1});
  const KnownGraph g(views);
  EXPECT_EQ(g.SectorCount(), 20000);
  EXPECT_THAT(Out(g, 1), ElementsAre(15000, 9, 8, 7, 6, 5, 4));
  EXPECT_THAT(In(g, 19999), ElementsAre(15000));
  EXPECT_EQ(ShortestRoute(g, 1, 19999, SectorSet()), (Route{1, 15000, 19999}));
  EXPECT_EQ(ShortestRoute(g, 1, 19999, ParseSectorList("14000-16000", 20000)), std::nullopt);
  EXPECT_THAT(OneWayWarps(g, 1), ElementsAre(15000)) << "15000 leads on, not back";
  EXPECT_THROW(ParseSectorList("20001", 20000), std::invalid_argument);
}

// --- sector lists ----------------------------------------------------------------------

TEST(SectorListTest, NumbersAndRanges) {
  const SectorSet set = ParseSectorList("12,300-303,4000,7-7", kSectorCount);
  std::vector<int> in;
  for (int s = 1; s <= kSectorCount; ++s)
    if (set.Contains(s)) in.push_back(s);
  EXPECT_THAT(in, ElementsAre(7, 12, 300, 301, 302, 303, 4000));
}

TEST(SectorListTest, WhatIsRefusedAndWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "'' is not a sector or a range"},
      {"12,", "'' is not a sector or a range"},
      {"12,,13", "'' is not a sector or a range"},
      {"x", "'x' is not a sector or a range"},
      {"1-2-3", "'1-2-3' is not a sector or a range"},
      {"-5", "'-5' is not a sector or a range"},
      {" 12", "' 12' is not a sector or a range"},
      {"0", "sector 0 is outside 1 to 4000"},
      {"4001", "sector 4001 is outside 1 to 4000"},
      {"1-99999999999", "sector 99999999999 is outside 1 to 4000"},
      {"310-300", "the range 310-300 runs backwards"},
  };
  for (const auto& [text, why] : cases) {
    try {
      ParseSectorList(text, kSectorCount);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), why) << text;
    }
  }
}

// --- the shortest route ----------------------------------------------------------------

struct RouteCase {
  const char* what;
  std::function<void(Universe&)> build;
  int from, to;
  const char* avoid;
  std::optional<Route> route;
};

const RouteCase kRouteCases[] = {
    {"a one-way warp leads there", [](Universe& u) { u.Complete(1, {2}).Complete(2, {}); }, 1, 2,
     "", Route{1, 2}},
    {"and not back", [](Universe& u) { u.Complete(1, {2}).Complete(2, {}); }, 2, 1, "",
     std::nullopt},
    {"the same sector is 0 hops", [](Universe& u) { u.Complete(1, {2}); }, 7, 7, "", Route{7}},
    {"an avoided sector forces a longer route",
     [](Universe& u) {
       u.Complete(1, {2, 3}).Complete(2, {4}).Complete(3, {5}).Complete(5, {4});
     },
     1, 4, "2", Route{1, 3, 5, 4}},
    {"without it the short one",
     [](Universe& u) {
       u.Complete(1, {2, 3}).Complete(2, {4}).Complete(3, {5}).Complete(5, {4});
     },
     1, 4, "", Route{1, 2, 4}},
    {"a range avoided shuts the way",
     [](Universe& u) { u.Complete(1, {2}).Complete(2, {3}).Complete(3, {4}); }, 1, 4, "2-3",
     std::nullopt},
    {"ties go to the warp in the earlier slot, not the lower sector",
     [](Universe& u) {
       u.Complete(1, {30, 20}).Complete(20, {40}).Complete(30, {40});
     },
     1, 40, "", Route{1, 30, 40}},
    {"an unreachable target",
     [](Universe& u) { u.Complete(1, {2}).Complete(2, {1}).Complete(3, {1}); }, 1, 3, "",
     std::nullopt},
    {"a sector that is not complete has no known way out",
     [](Universe& u) { u.Complete(1, {2}).Seen(2, 1, "Port", {3}); }, 1, 3, "", std::nullopt},
    {"but can be reached", [](Universe& u) { u.Complete(1, {2}).Seen(2, 1, "Port", {3}); }, 1, 2,
     "", Route{1, 2}},
    {"a self-warp and a warp above 4000 lead nowhere",
     [](Universe& u) {
       u.Complete(1, {1, 4001, 2}).Complete(2, {3});
     },
     1, 3, "", Route{1, 2, 3}},
    {"the seventh warp is used",
     [](Universe& u) {
       u.Complete(1, {2, 3, 4, 5, 6, 7, 8});
     },
     1, 8, "", Route{1, 8}},
    {"the highest sector", [](Universe& u) { u.Complete(4000, {1}).Complete(1, {4000}); }, 4000, 1,
     "", Route{4000, 1}},
};

TEST(ShortestRouteTest, Cases) {
  for (const RouteCase& c : kRouteCases) {
    Universe u;
    c.build(u);
    const SectorSet avoid = *c.avoid ? ParseSectorList(c.avoid, kSectorCount) : SectorSet();
    EXPECT_EQ(ShortestRoute(u.Graph(), c.from, c.to, avoid), c.route) << c.what;
  }
}

// --- every shortest route --------------------------------------------------------------

struct AllCase {
  const char* what;
  std::function<void(Universe&)> build;
  int from, to;
  std::size_t most;
  std::vector<Route> routes;
  bool stopped;
};

// 1 -> {3, 2} -> 4 -> {6, 5} -> 7: four routes of four hops, and a longer one through 8
// and 9 that is none of them.
void DoubleDiamond(Universe& u) {
  u.Complete(1, {3, 2}).Complete(2, {4}).Complete(3, {4}).Complete(4, {6, 8, 5});
  u.Complete(5, {7}).Complete(6, {7}).Complete(8, {9}).Complete(9, {7});
}

const AllCase kAllCases[] = {
    {"a diamond in ascending order whatever the slots",
     [](Universe& u) {
       u.Complete(1, {3, 2}).Complete(2, {4}).Complete(3, {4});
     },
     1,
     4,
     1000,
     {{1, 2, 4}, {1, 3, 4}},
     false},
    {"a longer way round is no shortest route",
     [](Universe& u) {
       u.Complete(1, {3, 2, 9}).Complete(2, {4}).Complete(3, {4}).Complete(9, {8}).Complete(8, {4});
     },
     1,
     4,
     1000,
     {{1, 2, 4}, {1, 3, 4}},
     false},
    {"routes through routes",
     DoubleDiamond,
     1,
     7,
     1000,
     {{1, 2, 4, 5, 7}, {1, 2, 4, 6, 7}, {1, 3, 4, 5, 7}, {1, 3, 4, 6, 7}},
     false},
    {"cut at the most, saying so",
     DoubleDiamond,
     1,
     7,
     3,
     {{1, 2, 4, 5, 7}, {1, 2, 4, 6, 7}, {1, 3, 4, 5, 7}},
     true},
    {"exactly the most is not cut",
     DoubleDiamond,
     1,
     7,
     4,
     {{1, 2, 4, 5, 7}, {1, 2, 4, 6, 7}, {1, 3, 4, 5, 7}, {1, 3, 4, 6, 7}},
     false},
    {"the same sector", DoubleDiamond, 4, 4, 1000, {{4}}, false},
    {"none", DoubleDiamond, 7, 1, 1000, {}, false},
};

TEST(AllShortestRoutesTest, Cases) {
  for (const AllCase& c : kAllCases) {
    Universe u;
    c.build(u);
    const ShortestRoutes found = AllShortestRoutes(u.Graph(), c.from, c.to, SectorSet(), c.most);
    EXPECT_EQ(found.Routes, c.routes) << c.what;
    EXPECT_EQ(found.Stopped, c.stopped) << c.what;
  }
}

TEST(AllShortestRoutesTest, AvoidedSectorsAreLeftOut) {
  Universe u;
  DoubleDiamond(u);
  const ShortestRoutes found =
      AllShortestRoutes(u.Graph(), 1, 7, ParseSectorList("2,6", kSectorCount));
  EXPECT_EQ(found.Routes, (std::vector<Route>{{1, 3, 4, 5, 7}}));
  EXPECT_EQ(AllShortestRoutes(u.Graph(), 1, 7, ParseSectorList("4", kSectorCount)).Routes,
            std::vector<Route>{});
}

// Four layers of seven sectors, each joined to all seven of the next (in descending slot
// order): 7^4 = 2401 shortest routes from sector 1 to sector 2. The answer is the first
// 1000 of them in ascending order.
TEST(AllShortestRoutesTest, ManyRoutesStopAtTheMostInAscendingOrder) {
  Universe u;
  auto layer = [](int k) { return 10 + 10 * k; };  // layer k holds layer(k) .. layer(k) + 6
  auto all_of = [](Universe& v, int sector, int n) {
    v.Complete(sector, {n + 6, n + 5, n + 4, n + 3, n + 2, n + 1, n});
  };
  all_of(u, 1, layer(0));
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 7; ++i) {
      if (k < 3)
        all_of(u, layer(k) + i, layer(k + 1));
      else
        u.Complete(layer(k) + i, {2});
    }
  const ShortestRoutes found = AllShortestRoutes(u.Graph(), 1, 2, SectorSet());
  ASSERT_EQ(found.Routes.size(), kMostRoutes);
  EXPECT_TRUE(found.Stopped);
  EXPECT_EQ(found.Routes.front(), (Route{1, 10, 20, 30, 40, 2}));
  EXPECT_TRUE(std::is_sorted(found.Routes.begin(), found.Routes.end()));
  EXPECT_EQ(std::adjacent_find(found.Routes.begin(), found.Routes.end()), found.Routes.end());
  // Route 999 counted from 0 is 2 * 343 + 6 * 49 + 2 * 7 + 5: layer choices 2, 6, 2, 5.
  EXPECT_EQ(found.Routes.back(), (Route{1, 12, 26, 32, 45, 2}));
  const ShortestRoutes all = AllShortestRoutes(u.Graph(), 1, 2, SectorSet(), 5000);
  EXPECT_EQ(all.Routes.size(), 2401u);
  EXPECT_FALSE(all.Stopped);
  EXPECT_TRUE(std::equal(found.Routes.begin(), found.Routes.end(), all.Routes.begin()));
}

// --- nearest ---------------------------------------------------------------------------

struct NearestCase {
  const char* what;
  std::function<bool(int)> is_target;
  std::size_t count;
  const char* avoid;
  std::vector<std::pair<int, Route>> found;  // sector's route; hops are its size - 1
};

// 1 -> {9, 5, 3}; 3 -> 7; 5 -> 7, 8; 9 -> 2; 7 -> 6.
Universe NearUniverse() {
  Universe u;
  u.Complete(1, {9, 5, 3}).Complete(3, {7}).Complete(5, {7, 8}).Complete(9, {2});
  u.Complete(7, {6}).Seen(8, 2, "Seen Port");
  return u;
}

const NearestCase kNearestCases[] = {
    {"ties by ascending sector, each with the route found first",
     [](int s) { return s != 1; },
     5,
     "",
     {{3, {1, 3}}, {5, {1, 5}}, {9, {1, 9}}, {2, {1, 9, 2}}, {7, {1, 5, 7}}}},
    {"fewer than asked",
     [](int s) { return s == 6 || s == 8; },
     5,
     "",
     {{8, {1, 5, 8}}, {6, {1, 5, 7, 6}}}},
    {"the count cuts", [](int s) { return s != 1; }, 2, "", {{3, {1, 3}}, {5, {1, 5}}}},
    {"the start itself counts", [](int) { return true; }, 1, "", {{1, {1}}}},
    {"an avoided sector is never entered",
     [](int s) { return s == 7 || s == 8; },
     5,
     "5",
     {{7, {1, 3, 7}}}},
    {"nothing near", [](int s) { return s == 4; }, 5, "", {}},
};

TEST(NearestTest, Cases) {
  const KnownGraph graph = NearUniverse().Graph();
  for (const NearestCase& c : kNearestCases) {
    const auto found = Nearest(graph, 1, c.is_target, c.count,
                               *c.avoid ? ParseSectorList(c.avoid, kSectorCount) : SectorSet());
    std::vector<std::pair<int, Route>> got;
    for (const NearTarget& t : found) {
      got.emplace_back(t.Sector, t.Way);
      EXPECT_EQ(t.Hops + 1, static_cast<int>(t.Way.size())) << c.what;
    }
    EXPECT_EQ(got, c.found) << c.what;
  }
}

TEST(NearestTest, UnexploredSectorsAreReachedButNotPassed) {
  Universe u = NearUniverse();
  const KnownGraph graph = u.Graph();
  const auto found = Nearest(
      graph, 1, [&](int s) { return !graph.IsComplete(s); }, 5, SectorSet());
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].Sector, 2);
  EXPECT_EQ(found[1].Sector, 8);
  EXPECT_EQ(found[2].Sector, 6);
  EXPECT_EQ(found[2].Hops, 3);
}

// --- dead ends and one-way warps -------------------------------------------------------

TEST(DeadEndsTest, CompleteSectorsWithExactlyOneKnownWarp) {
  Universe u;
  u.Complete(1, {2, 3})
      .Complete(2, {1})        // a dead end
      .Complete(3, {4, 4, 3})  // one known warp once duplicates and itself are dropped
      .Complete(4, {4})        // none at all: no dead end
      .Seen(5, 1, "Port", {1})
      .Complete(4000, {1, 4001});
  const std::vector<DeadEnd> ends = DeadEnds(u.Graph());
  std::vector<std::pair<int, int>> got;
  for (const DeadEnd& e : ends) got.emplace_back(e.Sector, e.Warp);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{2, 1}, {3, 4}, {4000, 1}}));
}

TEST(OneWayTest, CompleteTargetsWithoutAWarpBack) {
  Universe u;
  u.Complete(1, {2, 3, 4, 5})
      .Complete(2, {})      // complete, no way back: one-way
      .Complete(3, {7, 1})  // a way back
      .Seen(4, 1, "Port")   // not complete: its warps are not known, so no verdict
      .Complete(5, {3});    // one-way
  const KnownGraph g = u.Graph();
  EXPECT_THAT(OneWayWarps(g, 1), ElementsAre(2, 5));
  EXPECT_THAT(OneWayWarps(g, 3), IsEmpty()) << "7 is not complete and 1 warps back";
  EXPECT_THAT(OneWayWarps(g, 5), ElementsAre(3));
  EXPECT_THAT(OneWayWarps(g, 4), IsEmpty()) << "a sector that is not complete has no known warps";
  EXPECT_THAT(In(g, 3), ElementsAre(1, 5));
}

}  // namespace
}  // namespace quarnel
