// `quarnel path FROM TO`: the fewest known hops from one sector to another.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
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

struct PathOptions {
  bool Json = false;
  int From = 0, To = 0;
  std::vector<std::string> Avoid;
  bool All = false;
};

std::string Sector(int sector) {
  return "sector " + std::to_string(sector);
}

// Why no known route leads from `from` to `to`, where the map shows it at once: the start
// has no known warps, nothing known leads into the end, or all that leads in is avoided.
std::string NoRouteReason(const KnownGraph& graph, int from, int to, const SectorSet& avoid) {
  switch (graph.StateOf(from)) {
    case KnownState::Seen:
      return Sector(from) + " is seen only: its warps are not known";
    case KnownState::Unknown:
      return Sector(from) + " was never seen: its warps are not known";
    case KnownState::Complete:
      break;
  }
  const std::span<const std::int32_t> in = graph.WarpsIn(to);
  if (in.empty()) return "no known warp leads into " + std::to_string(to);
  const auto open = std::find_if(in.begin(), in.end(),
                                 [&avoid](std::int32_t sector) { return !avoid.Contains(sector); });
  if (open == in.end()) return Sector(in.front()) + " is avoided";
  return "";
}

void WritePathJson(CommandOutput& out, const PathOptions& options, const ShortestRoutes& found) {
  // Room for every member first: an object that outgrows its room copies what it holds,
  // and the paths may be a thousand long routes.
  CommandJson answer = JsonObject(5);
  answer["from"] = options.From;
  answer["to"] = options.To;
  answer["hops"] = nullptr;
  if (!found.Routes.empty()) answer["hops"] = found.Routes.front().size() - 1;
  answer["paths"] = found.Routes;
  if (options.All) answer["stopped"] = found.Stopped;
  out.WriteJson(std::move(answer));
}

int RunPath(const CommandContext& context, const PathOptions& options, CommandOutput& out) {
  const std::unique_ptr<MapDatabase> map = OpenChosenMap(context, DatabaseAccess::Read);
  CheckInRange("FROM", options.From, 1, map->SectorCount());
  CheckInRange("TO", options.To, 1, map->SectorCount());
  const SectorSet avoid = AvoidedSectors(
      options.Avoid, {{"FROM", options.From}, {"TO", options.To}}, map->SectorCount());
  const KnownGraph graph(map->ReadKnownWarps());
  ShortestRoutes found;
  if (options.All) {
    found = AllShortestRoutes(graph, options.From, options.To, avoid);
  } else if (auto route = ShortestRoute(graph, options.From, options.To, avoid)) {
    found.Routes.push_back(std::move(*route));
  }
  if (options.Json) {
    WritePathJson(out, options, found);
  } else {
    std::string text;
    for (const Route& route : found.Routes) text += RouteText(route) + "\n";
    out.Write(text);
    if (found.Routes.empty()) {
      const std::string why = NoRouteReason(graph, options.From, options.To, avoid);
      WriteNote("no known path from " + std::to_string(options.From) + " to " +
                std::to_string(options.To) + (why.empty() ? "" : " (" + why + ")"));
    }
    if (found.Stopped)
      WriteNote("stopped after " + std::to_string(found.Routes.size()) + " paths; there are more");
  }
  return found.Routes.empty() ? kExitNoAnswer : kExitAnswer;
}

}  // namespace

void AddPathCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<PathOptions>();
  CLI::App* command =
      AddCommand(app, context,
                 {"path", "Find the fewest hops from one sector to another",
                  "Only warps of complete sectors are known. The search is breadth first, each\n"
                  "sector's warps in slot order, and the first path found is shown. Exit status 1\n"
                  "when no known path leads there.\n\n"
                  "Examples:\n  quarnel path 1 2000\n  quarnel path 1 2000 --avoid 12,300-310\n"
                  "  quarnel path 1 2000 --all"},
                 options, RunPath);
  AddJsonFlag(command, options->Json);
  command->add_option("FROM", options->From, "Where the path starts")
      ->required()
      ->check(SectorNumber());
  command->add_option("TO", options->To, "Where it ends")->required()->check(SectorNumber());
  AddAvoid(command, options->Avoid,
           "Never enter these sectors: numbers and ranges, such as 12,300-310");
  command->add_flag("--all", options->All,
                    "Every shortest path, in ascending order of their sectors, at most 1000");
}

}  // namespace quarnel
