// What the later game's ports trade, and the pairs of ports that trade with each other:
// pure functions of the sectors' views and the known graph. Products are in the game's
// order (fuel ore, organics, equipment). Classes 1 to 8 are the patterns BBS, BSB, SBB,
// SSB, SBS, BSS, SSS, BBB; class 0 (the special ports) and 9 (StarDock) trade nothing here.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/sector_view.h"
#include "map/known_graph.h"
#include "map/routes.h"

namespace quarnel {

// The product a player names: "ore" or "fuel", "organics" or "org", "equipment" or "equ"
// (any case); none for another word.
std::optional<int> ProductOfName(std::string_view name);

// "BBS" for class 1 ... "BBB" for class 8; empty for any other class.
std::string_view PatternOfClass(int port_class);

// What a port buys and sells, product by product.
struct PortTrade {
  std::array<bool, kProducts> Buys{};
  std::array<bool, kProducts> Sells{};
};

// The trade of a sector's port: its stored pattern, else its class's; none for no port,
// class 0 or 9, or a pattern that is not three of B and S. A port known only from a dump
// has a class and no name, and trades all the same.
std::optional<PortTrade> TradeOf(const SectorView& sector);
// The same of a port's class and its stored pattern (empty for none).
std::optional<PortTrade> TradeOf(std::optional<int> port_class, std::string_view pattern);

// Two ports that trade with each other: the first sells what the second buys, and the
// second sells to the first another product in return.
struct PortPair {
  int First = 0, Second = 0;       // First < Second
  std::vector<int> FirstToSecond;  // products First sells and Second buys
  std::vector<int> SecondToFirst;  // and the other way
  Route There, Back;               // the fewest known hops each way
  int Hops = 0;                    // the longer of the two
  std::optional<int> Percent;      // the reports' percentages of those products
};

// What the pairs are made from of one sector: its port's trade and the percentage of its
// last report of each product. A whole map's take a few bytes a sector, its views far more.
struct PortFacts {
  std::optional<PortTrade> Trade;
  std::array<std::optional<int>, kProducts> Percent{};
};
PortFacts PortFactsOf(const SectorView& sector);

// Every pair of ports that trade, each within `within` known hops of the other both ways
// (1: adjacent), ranked by hops, then by the mean percentage of the reports of the traded
// products where any is known (higher first, pairs without one after), then by sectors;
// at most `count`. `sectors` is every sector's view, sector n at n - 1. No route enters a
// sector of `avoid` (a port there is in no pair), and none passes through one of `hazards`
// (a port there is still traded with, as a route's ends are entered whatever they hold).
std::vector<PortPair> TradingPairs(const KnownGraph& graph, std::span<const SectorView> sectors,
                                   int within, std::size_t count, const SectorSet& avoid = {},
                                   const SectorSet& hazards = {});
// The same of the sectors' facts, sector n at n - 1.
std::vector<PortPair> TradingPairs(const KnownGraph& graph, std::span<const PortFacts> ports,
                                   int within, std::size_t count, const SectorSet& avoid = {},
                                   const SectorSet& hazards = {});

}  // namespace quarnel
