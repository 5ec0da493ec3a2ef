// `quarnel pairs`: the ports of a later game's map that trade with each other.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/commands.h"
#include "commands/query_text.h"
#include "commands/sector_options.h"
#include "map/known_graph.h"
#include "map/port_trade.h"
#include "map/route_facts.h"
#include "platform/text.h"

namespace quarnel {

namespace {

struct PairsOptions {
  bool Json = false;
  int Within = 1;
  int Count = 10;
  std::vector<std::string> Avoid;
  bool AvoidHazards = false;
};

// The short words of the products, as --sells takes them, for columns awk can split.
constexpr std::array<const char*, kProducts> kShortProducts = {"ore", "org", "equ"};
constexpr std::array<const char*, kProducts> kProductWords = {"ore", "organics", "equipment"};

std::string Products(const std::vector<int>& products) {
  std::string text;
  for (const int p : products)
    text += (text.empty() ? "" : ",") + std::string(kShortProducts[static_cast<std::size_t>(p)]);
  return text;
}

CommandJson ProductsJson(const std::vector<int>& products) {
  CommandJson words = CommandJson::array();
  for (const int p : products) words.push_back(kProductWords[static_cast<std::size_t>(p)]);
  return words;
}

// "    2      3  2 hops   equ / ore      90%  2 > 1 > 3  back 3 > 1 > 2"
std::string PairLine(const PortPair& pair) {
  const int hops = pair.Hops;
  return NumText(pair.First, 5) + "  " + NumText(pair.Second, 5) + "  " +
         FitLeft(std::to_string(hops) + (hops == 1 ? " hop" : " hops"), 7, ' ') + "  " +
         FitLeft(Products(pair.FirstToSecond) + " / " + Products(pair.SecondToFirst), 17, ' ') +
         "  " + FitLeft(pair.Percent ? std::to_string(*pair.Percent) + "%" : "-", 4, ' ') + "  " +
         RouteSectors(pair.There) + "  back " + RouteSectors(pair.Back);
}

CommandJson PairJson(const PortPair& pair) {
  return {{"first", pair.First},
          {"second", pair.Second},
          {"hops", pair.Hops},
          {"first_sells", ProductsJson(pair.FirstToSecond)},
          {"second_sells", ProductsJson(pair.SecondToFirst)},
          {"percent", pair.Percent ? CommandJson(*pair.Percent) : CommandJson(nullptr)},
          {"there", pair.There},
          {"back", pair.Back}};
}

int RunPairs(const CommandContext& context, const PairsOptions& options, CommandOutput& out) {
  const std::unique_ptr<MapDatabase> map = OpenChosenMap(context, DatabaseAccess::Read);
  // A classic file's classes carry no buy and sell pattern to pair by.
  if (map->Kind() != MapKind::Later)
    throw UsageError("pairs needs a map of the later game (a .db file)");
  // No route is longer than the universe; a count only bounds the answer.
  CheckInRange("--within", options.Within, 1, std::max(1, map->SectorCount()));
  CheckInRange("--count", options.Count, 1, std::numeric_limits<int>::max());
  const SectorSet avoid = AvoidedSectors(options.Avoid, {}, map->SectorCount());
  // The ports and their reports, and the hazards when asked about, read with the warps;
  // of each sector only what the pairs are made from is kept.
  std::vector<PortFacts> ports;
  ports.reserve(static_cast<std::size_t>(map->SectorCount()));
  SectorSet hazards;
  const KnownGraph graph(map->ReadKnownWarpsVisitingOf(
      {.Ports = true, .Reports = true, .Hazards = options.AvoidHazards},
      [&](const SectorView& sector) {
        ports.push_back(PortFactsOf(sector));
        if (options.AvoidHazards && IsHazard(sector)) hazards.Add(sector.Sector);
      }));
  const std::vector<PortPair> pairs = TradingPairs(
      graph, ports, options.Within, static_cast<std::size_t>(options.Count), avoid, hazards);
  WriteListAnswer(out, options.Json, pairs, PairJson, PairLine);
  if (!options.Json && pairs.empty()) WriteNote("no ports that trade with each other within reach");
  return pairs.empty() ? kExitNoAnswer : kExitAnswer;
}

}  // namespace

void AddPairsCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<PairsOptions>();
  CLI::App* command = AddCommand(
      app, context,
      {"pairs", "Find the ports that trade with each other",
       "In a map of the later game (.db): pairs of ports of classes 1 to 8 where one sells\n"
       "a product the other buys and another product goes the other way, each reachable\n"
       "from the other by known warps (course plots' steps included), adjacent unless\n"
       "--within says more hops. Ranked by hops, then by the mean percentage of the\n"
       "traded products' last reports (pairs without one after). One line each: both\n"
       "sectors, hops, what the first sells the second / what the second sells the\n"
       "first, the percentage (- unknown), the route there and back. Exit status 1 when\n"
       "there is none.\n\n"
       "Examples:\n  quarnel --db game.db pairs\n  quarnel --db game.db pairs --within 3 --count "
       "5"},
      options, RunPairs);
  AddJsonFlag(command, options->Json);
  command->add_option("--within", options->Within, "At most H hops apart (default 1)")
      ->type_name("H")
      ->check(SectorNumber());
  command->add_option("--count", options->Count, "How many to show (default 10)")
      ->type_name("K")
      ->check(SectorNumber());
  AddAvoid(command, options->Avoid,
           "Never enter these sectors (a port there is in no pair): numbers and ranges, such "
           "as 12,300-310");
  command->add_flag("--avoid-hazards", options->AvoidHazards,
                    "Never pass through a sector whose last display showed fighters not yours, "
                    "mines or NavHaz above 0 (a port there is still one of a pair)");
}

}  // namespace quarnel
