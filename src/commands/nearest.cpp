// `quarnel nearest FROM`: the nearest sectors of a kind by known hops.
#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/commands.h"
#include "commands/query_text.h"
#include "commands/sector_options.h"
#include "map/known_graph.h"
#include "map/routes.h"

namespace quarnel {

namespace {

struct NearestOptions {
  bool Json = false;
  int From = 0;
  bool Unexplored = false, Port = false;
  std::optional<int> Class;
  int Count = 5;
  std::vector<std::string> Avoid;
};

// What --class and --port look for, by each sector's port class (none for no port);
// --unexplored asks the graph alone.
std::function<bool(int)> PortTest(const NearestOptions& options,
                                  const std::vector<std::optional<int>>& ports) {
  const auto port = [&ports](int sector) { return ports[static_cast<std::size_t>(sector - 1)]; };
  if (options.Class) {
    const int wanted = *options.Class;
    return [port, wanted](int s) { return port(s) == wanted; };
  }
  return [port](int s) { return port(s).has_value(); };
}

int RunNearest(const CommandContext& context, const NearestOptions& options, CommandOutput& out) {
  if (!options.Unexplored && !options.Port && !options.Class)
    throw UsageError("nearest needs one of --unexplored, --class C or --port");
  const std::unique_ptr<MapDatabase> map = OpenChosenMap(context, DatabaseAccess::Read);
  CheckInRange("FROM", options.From, 1, map->SectorCount());
  CheckInRange("--count", options.Count, 1, map->SectorCount());
  const SectorSet avoid =
      AvoidedSectors(options.Avoid, {{"FROM", options.From}}, map->SectorCount());
  const KnownGraph graph(map->ReadKnownWarps());
  // Every sector's port only where a port is looked for (the graph knows the states), taken
  // as the sectors are read: 4000 views held at once cost more than the search.
  std::vector<std::optional<int>> ports;
  std::function<bool(int)> is_target = [&graph](int s) { return !graph.IsComplete(s); };
  if (!options.Unexplored) {
    ports.reserve(static_cast<std::size_t>(map->SectorCount()));
    map->ForEachSector([&ports](const SectorView& sector) {
      ports.push_back(sector.HasPort() ? sector.PortClass : std::nullopt);
    });
    is_target = PortTest(options, ports);
  }
  const std::vector<NearTarget> targets =
      Nearest(graph, options.From, is_target, static_cast<std::size_t>(options.Count), avoid);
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
       "  quarnel nearest 1 --port --avoid 12"},
      options, RunNearest);
  AddJsonFlag(command, options->Json);
  command->add_option("FROM", options->From, "Where to look from")
      ->required()
      ->check(SectorNumber());
  CLI::Option* unexplored =
      command->add_flag("--unexplored", options->Unexplored, "Sectors that are not complete");
  CLI::Option* port_class = command->add_option(
      "--class", options->Class, "Sectors whose record holds a port of class C (0 to 3)");
  port_class->type_name("C")->check(NumberIn(0, 3));
  CLI::Option* port =
      command->add_flag("--port", options->Port, "Sectors with a port of any class");
  unexplored->excludes(port_class)->excludes(port);
  port_class->excludes(port);
  command->add_option("--count", options->Count, "How many to show (default 5)")
      ->type_name("K")
      ->check(SectorNumber());
  AddAvoid(command, options->Avoid,
           "Never enter these sectors: numbers and ranges, such as 12,300-310");
}

}  // namespace quarnel
