// `quarnel nearest FROM`: the nearest sectors of a kind by known hops.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/command.h"
#include "commands/commands.h"
#include "commands/query_text.h"
#include "commands/sector_options.h"
#include "map/known_graph.h"
#include "map/port_trade.h"
#include "map/routes.h"

namespace quarnel {

namespace {

constexpr int kDefaultCount = 5;

struct NearestOptions {
  bool Json = false;
  int From = 0;
  bool Unexplored = false, Port = false, StarDock = false;
  std::optional<int> Class;
  std::optional<std::string> Sells, Buys;
  int Count = kDefaultCount;
  std::vector<std::string> Avoid;
};

// The product an option names, or a UsageError that lists the words.
std::optional<int> ProductOption(const char* option, const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  if (const auto product = ProductOfName(*name)) return product;
  throw UsageError(std::string(option) + ": '" + *name +
                   "' is no product (ore, organics, equipment, or fuel, org, equ)");
}

// What --class, --port, --sells, --buys and --stardock look for; --unexplored asks the
// graph alone.
std::function<bool(int)> PortTest(const NearestOptions& options,
                                  const std::vector<SectorPort>& ports) {
  const auto port = [&ports](int sector) -> const SectorPort& {
    return ports[static_cast<std::size_t>(sector - 1)];
  };
  if (options.Class) {
    const int wanted = *options.Class;
    return [port, wanted](int s) { return port(s).Class == wanted; };
  }
  if (options.StarDock) return [port](int s) { return port(s).StarDock; };
  const auto sells = ProductOption("--sells", options.Sells);
  const auto buys = ProductOption("--buys", options.Buys);
  if (sells || buys)
    return [port, sells, buys](int s) {
      const std::optional<PortTrade> trade = TradeOf(port(s).Class, port(s).Pattern);
      return trade && (!sells || trade->Sells[static_cast<std::size_t>(*sells)]) &&
             (!buys || trade->Buys[static_cast<std::size_t>(*buys)]);
    };
  return [port](int s) { return port(s).Class.has_value(); };
}

// The later game's kinds of port ask for its map: a classic file knows no patterns, no
// StarDock and classes 0 to 3 only.
void CheckKindOfMap(const NearestOptions& options, MapKind kind) {
  if (kind == MapKind::Later) {
    if (options.Class) CheckInRange("--class", *options.Class, 0, kPortClasses - 1);
    return;
  }
  if (options.Class) CheckInRange("--class", *options.Class, 0, 3);
  const std::pair<bool, const char*> later_only[] = {
      {options.Sells.has_value(), "--sells"},
      {options.Buys.has_value(), "--buys"},
      {options.StarDock, "--stardock"},
  };
  for (const auto& [given, option] : later_only)
    if (given)
      throw UsageError(std::string(option) + " needs a map of the later game (a .db file)");
}

int RunNearest(const CommandContext& context, const NearestOptions& options, CommandOutput& out) {
  if (!options.Unexplored && !options.Port && !options.Class && !options.StarDock &&
      !options.Sells && !options.Buys)
    throw UsageError(
        "nearest needs one of --unexplored, --class C, --port, --sells P, --buys P or "
        "--stardock");
  ProductOption("--sells", options.Sells);
  ProductOption("--buys", options.Buys);
  const std::unique_ptr<MapDatabase> map = OpenChosenMap(context, DatabaseAccess::Read);
  CheckKindOfMap(options, map->Kind());
  CheckInRange("FROM", options.From, 1, map->SectorCount());
  // A new map of the later game may hold fewer sectors than the default count.
  CheckInRange("--count", options.Count, 1, std::max(map->SectorCount(), kDefaultCount));
  const SectorSet avoid =
      AvoidedSectors(options.Avoid, {{"FROM", options.From}}, map->SectorCount());
  // Every sector's port only where a port is looked for (the graph knows the states),
  // read with the warps in one read.
  std::vector<SectorPort> ports;
  std::optional<KnownGraph> graph;
  if (options.Unexplored) {
    graph.emplace(map->ReadKnownWarps());
  } else {
    MapDatabase::WarpsAndPorts read = map->ReadKnownWarpsAndPorts();
    graph.emplace(std::move(read.Known));
    ports = std::move(read.Ports);
  }
  const std::function<bool(int)> is_target =
      options.Unexplored
          ? std::function<bool(int)>([&graph](int s) { return !graph->IsComplete(s); })
          : PortTest(options, ports);
  const std::vector<NearTarget> targets =
      Nearest(*graph, options.From, is_target, static_cast<std::size_t>(options.Count), avoid);
  WriteListAnswer(out, options.Json, targets, NearestJson, NearestLine);
  if (!options.Json && targets.empty()) WriteNote("nothing of that kind within known reach");
  return targets.empty() ? kExitNoAnswer : kExitAnswer;
}

}  // namespace

void AddNearestCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<NearestOptions>();
  CLI::App* command = AddCommand(
      app, context,
      {"nearest", "Find the nearest sectors of a kind",
       "The K sectors nearest to FROM by known hops, ties by sector number, FROM itself\n"
       "included; each with its hops and path. Exit status 1 when none is within known\n"
       "reach.\n\n"
       "Examples:\n  quarnel nearest 1 --unexplored\n  quarnel nearest 1 --class 0 --count 3\n"
       "  quarnel nearest 1 --port --avoid 12\n"
       "  quarnel --db game.db nearest 1 --sells ore --buys equ\n"
       "  quarnel --db game.db nearest 1 --stardock"},
      options, RunNearest);
  AddJsonFlag(command, options->Json);
  command->add_option("FROM", options->From, "Where to look from")
      ->required()
      ->check(SectorNumber());
  CLI::Option* unexplored =
      command->add_flag("--unexplored", options->Unexplored, "Sectors that are not complete");
  CLI::Option* port_class = command->add_option(
      "--class", options->Class,
      "Sectors with a port of class C (0 to 3; 0 to 9 in a map of the later game)");
  port_class->type_name("C")->check(NumberIn(0, kPortClasses - 1));
  CLI::Option* port =
      command->add_flag("--port", options->Port, "Sectors with a port of any class");
  CLI::Option* sells = command->add_option(
      "--sells", options->Sells,
      "Ports of classes 1 to 8 that sell PRODUCT: ore, organics, equipment (or fuel, org, "
      "equ); a map of the later game");
  sells->type_name("PRODUCT");
  CLI::Option* buys = command->add_option("--buys", options->Buys,
                                          "Ports of classes 1 to 8 that buy PRODUCT; with "
                                          "--sells, ports that do both");
  buys->type_name("PRODUCT");
  CLI::Option* stardock =
      command->add_flag("--stardock", options->StarDock, "The StarDock; a map of the later game");
  // --sells and --buys go together; every other kind stands alone.
  CLI::Option* const kinds[] = {unexplored, port_class, port, stardock};
  for (CLI::Option* option : {unexplored, port_class, port, sells, buys, stardock})
    for (CLI::Option* other : kinds)
      if (other != option) option->excludes(other);
  command->add_option("--count", options->Count, "How many to show (default 5)")
      ->type_name("K")
      ->check(SectorNumber());
  AddAvoid(command, options->Avoid,
           "Never enter these sectors: numbers and ranges, such as 12,300-310");
}

}  // namespace quarnel
