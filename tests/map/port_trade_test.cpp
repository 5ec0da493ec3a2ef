// What ports trade and which pairs trade with each other, over small hand-made views.
#include "map/port_trade.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quarnel {
namespace {

using ::testing::ElementsAre;

SectorView Port(int sector, std::optional<int> port_class, std::vector<int> warps,
                std::string pattern = "") {
  SectorView view;
  view.Sector = sector;
  view.State = KnownState::Complete;
  view.PortClass = port_class;
  view.Warps = std::move(warps);
  view.Later = LaterSectorFacts{};
  view.Later->PortPattern = std::move(pattern);
  return view;
}

void Report(SectorView& view, int product, bool buying, int percent) {
  view.Later->Report[static_cast<std::size_t>(product)] =
      ProductReport{buying, 1000, percent, SeenAt{"game.log", 1, ""}};
}

TEST(PortTradeTest, ProductsByTheirNamesAndShortNames) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"ore", 0},           {"Fuel", 0}, {"organics", 1},        {"ORG", 1},
      {"equipment", 2},     {"equ", 2},  {"gold", std::nullopt}, {"", std::nullopt},
      {"or", std::nullopt},
  };
  for (const auto& [name, product] : cases) EXPECT_EQ(ProductOfName(name), product) << name;
}

TEST(PortTradeTest, TradeOfAPortByItsPatternOrItsClass) {
  struct Case {
    std::optional<int> port_class;
    std::string pattern;
    std::optional<std::string> trade;  // "BBS" as buys and sells read back
  };
  const Case cases[] = {
      {1, "", "BBS"},          {3, "", "SBB"},        {8, "", "BBB"},
      {7, "SSS", "SSS"},       {4, "BSB", "BSB"},  // the stored pattern wins
      {0, "", std::nullopt},   {9, "", std::nullopt}, {std::nullopt, "", std::nullopt},
      {2, "BX", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto trade = TradeOf(Port(1, c.port_class, {}, c.pattern));
    ASSERT_EQ(trade.has_value(), c.trade.has_value()) << c.pattern;
    if (!trade) continue;
    std::string read;
    for (std::size_t p = 0; p < kProducts; ++p) {
      EXPECT_NE(trade->Buys[p], trade->Sells[p]);
      read += trade->Buys[p] ? 'B' : 'S';
    }
    EXPECT_EQ(read, *c.trade);
  }
}

// 1 BBS <-> 2 SBB <-> 3 BBB <-> 4 BSB <-> 5 StarDock; 1 <-> 9 SBB; 1 -> 8 SBB, no way
// back; 6 class 0 <-> 7 SSB from a dump (no name).
std::vector<SectorView> Ports() {
  std::vector<SectorView> views = {
      Port(1, 1, {2, 9, 8}),     Port(2, 3, {1, 3}), Port(3, 8, {2, 4}),
      Port(4, 2, {3, 5}, "BSB"), Port(5, 9, {4}),    Port(6, 0, {7}),
      Port(7, 4, {6}),           Port(8, 3, {}),     Port(9, 3, {1}),
  };
  Report(views[8], 0, false, 100);  // 9 sells ore at its fullest
  Report(views[1], 0, false, 20);
  return views;
}

struct Found {
  int First, Second, Hops;
  std::vector<int> There, Back;
};

std::vector<Found> Pairs(int within, std::size_t count = 100) {
  const std::vector<SectorView> views = Ports();
  std::vector<Found> found;
  for (const PortPair& pair : TradingPairs(KnownGraph(views), views, within, count))
    found.push_back({pair.First, pair.Second, pair.Hops, pair.There, pair.Back});
  return found;
}

MATCHER_P3(IsPair, first, second, hops, "") {
  return arg.First == first && arg.Second == second && arg.Hops == hops;
}

TEST(PortTradeTest, PairsTradeBothWaysOverKnownWarpsRankedByHopsThenReports) {
  // 9's ore at 100% ranks 1-9 above 1-2 at 20%; 8 has no way back; 3 sells nothing.
  EXPECT_THAT(Pairs(1), ElementsAre(IsPair(1, 9, 1), IsPair(1, 2, 1)));
  EXPECT_THAT(Pairs(2), ElementsAre(IsPair(1, 9, 1), IsPair(1, 2, 1), IsPair(2, 4, 2)));
  // 4 and 9 trade, 4 hops apart.
  const std::vector<Found> three = Pairs(3);
  ASSERT_EQ(three.size(), 4u);
  EXPECT_THAT(three[3], IsPair(1, 4, 3));
  EXPECT_THAT(three[3].There, ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(three[3].Back, ElementsAre(4, 3, 2, 1));
  EXPECT_THAT(Pairs(4), ElementsAre(IsPair(1, 9, 1), IsPair(1, 2, 1), IsPair(2, 4, 2),
                                    IsPair(1, 4, 3), IsPair(4, 9, 4)));
}

TEST(PortTradeTest, PairsTellWhatGoesEachWayAndStopAtTheCount) {
  const std::vector<SectorView> views = Ports();
  const std::vector<PortPair> pairs = TradingPairs(KnownGraph(views), views, 3, 2);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_THAT(pairs[1].FirstToSecond, ElementsAre(2));  // 1 sells equipment to 2
  EXPECT_THAT(pairs[1].SecondToFirst, ElementsAre(0));  // and buys its ore
  EXPECT_EQ(pairs[1].Percent, 20);
  EXPECT_EQ(TradingPairs(KnownGraph(views), views, 3, 4)[3].Percent, std::nullopt);
}

// 1 BBS and 4 SBB trade over a ring both ways: 1 - 2 - 4 short, 1 - 3 - 5 - 4 long.
TEST(PortTradeTest, PairsRoutesEnterNoAvoidedSectorAndPassNoHazard) {
  const std::vector<SectorView> views = {
      Port(1, 1, {2, 3}), Port(2, std::nullopt, {1, 4}), Port(3, std::nullopt, {1, 5}),
      Port(4, 3, {2, 5}), Port(5, std::nullopt, {3, 4}),
  };
  const KnownGraph graph(views);
  struct Case {
    std::vector<int> avoid, hazards;
    int within;
    std::vector<int> there;  // empty: no pair
  };
  const Case cases[] = {
      {{}, {}, 3, {1, 2, 4}},     {{2}, {}, 3, {1, 3, 5, 4}}, {{}, {2}, 3, {1, 3, 5, 4}},
      {{}, {2}, 2, {}},           {{2, 5}, {}, 3, {}},        {{4}, {}, 3, {}},
      {{}, {1, 4}, 3, {1, 2, 4}},  // the ports themselves are entered
  };
  for (const Case& c : cases) {
    SectorSet avoid, hazards;
    for (const int s : c.avoid) avoid.Add(s);
    for (const int s : c.hazards) hazards.Add(s);
    const std::vector<PortPair> pairs = TradingPairs(graph, views, c.within, 10, avoid, hazards);
    const std::string what = testing::PrintToString(c.avoid) + testing::PrintToString(c.hazards);
    if (c.there.empty()) {
      EXPECT_TRUE(pairs.empty()) << what;
      continue;
    }
    ASSERT_EQ(pairs.size(), 1u) << what;
    EXPECT_EQ(pairs[0].There, c.there) << what;
    EXPECT_EQ(pairs[0].Back, std::vector<int>(c.there.rbegin(), c.there.rend())) << what;
  }
}

// 1 BBS warps to 4 SBB one way; the way back is 4 > 5 > 6 > 1, or 4 > 7 > 8 > 9 > 1.
TEST(PortTradeTest, PairsWayBackIsTheFewestHopsOverOneWayWarps) {
  const std::vector<SectorView> views = {
      Port(1, 1, {4}),
      Port(2, std::nullopt, {}),
      Port(3, std::nullopt, {}),
      Port(4, 3, {5, 7}),
      Port(5, std::nullopt, {6}),
      Port(6, std::nullopt, {1}),
      Port(7, std::nullopt, {8}),
      Port(8, std::nullopt, {9}),
      Port(9, std::nullopt, {1}),
  };
  const KnownGraph graph(views);
  struct Case {
    std::vector<int> avoid, hazards;
    int within;
    std::vector<int> back;  // empty: no pair
  };
  const Case cases[] = {
      {{}, {}, 3, {4, 5, 6, 1}},
      {{}, {}, 2, {}},
      {{}, {}, 9, {4, 5, 6, 1}},
      {{}, {5}, 3, {}},
      {{}, {6}, 3, {}},
      {{}, {5}, 4, {4, 7, 8, 9, 1}},
      {{6}, {}, 4, {4, 7, 8, 9, 1}},
      {{6, 8}, {}, 9, {}},
      {{}, {4, 1}, 3, {4, 5, 6, 1}},  // a way's ends are entered whatever they hold
  };
  for (const Case& c : cases) {
    SectorSet avoid, hazards;
    for (const int s : c.avoid) avoid.Add(s);
    for (const int s : c.hazards) hazards.Add(s);
    const std::vector<PortPair> pairs = TradingPairs(graph, views, c.within, 10, avoid, hazards);
    const std::string what = testing::PrintToString(c.avoid) + testing::PrintToString(c.hazards) +
                             " within " + std::to_string(c.within);
    if (c.back.empty()) {
      EXPECT_TRUE(pairs.empty()) << what;
      continue;
    }
    ASSERT_EQ(pairs.size(), 1u) << what;
    EXPECT_EQ(pairs[0].There, (std::vector<int>{1, 4})) << what;
    EXPECT_EQ(pairs[0].Back, c.back) << what;
    EXPECT_EQ(pairs[0].Hops, static_cast<int>(c.back.size()) - 1) << what;
  }
}

}  // namespace
}  // namespace quarnel
