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
#include "map/route_facts.h"
#include "map/routes.h"

namespace quarnel {

namespace {

struct PathOptions {
  bool Json = false;
  int From = 0, To = 0;
  std::vector<std::string> Avoid;
  bool All = false;
  bool AvoidHazards = false;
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

// A later game's route marks the steps known only from a course plot ("~>").
std::string MarkedRouteText(const Route& route, const std::vector<bool>& plot_only) {
  if (plot_only.empty()) return RouteText(route);
  std::string text = std::to_string(route.front());
  for (std::size_t i = 1; i < route.size(); ++i)
    text += (plot_only[i - 1] ? " ~> " : " > ") + std::to_string(route[i]);
  // The hops as RouteText counts them, after its sectors.
  return text + RouteText(route).substr(RouteSectors(route).size());
}

void WritePathJson(CommandOutput& out, const PathOptions& options, const ShortestRoutes& found,
                   const std::vector<std::vector<bool>>* plot_only) {
  // Room for every member first: an object that outgrows its room copies what it holds,
  // and the paths may be a thousand long routes.
  CommandJson answer = JsonObject(6);
  answer["from"] = options.From;
  answer["to"] = options.To;
  answer["hops"] = nullptr;
  if (!found.Routes.empty()) answer["hops"] = found.Routes.front().size() - 1;
  answer["paths"] = found.Routes;
  if (options.All) answer["stopped"] = found.Stopped;
  if (plot_only != nullptr) answer["plot_only"] = *plot_only;
  out.WriteJson(std::move(answer));
}

int RunPath(const CommandContext& context, const PathOptions& options, CommandOutput& out) {
  const std::unique_ptr<MapDatabase> map = OpenChosenMap(context, DatabaseAccess::Read);
  CheckInRange("FROM", options.From, 1, map->SectorCount());
  CheckInRange("TO", options.To, 1, map->SectorCount());
  SectorSet avoid = AvoidedSectors(options.Avoid, {{"FROM", options.From}, {"TO", options.To}},
                                   map->SectorCount());
  // The sectors' hazards only when asked about, read with the warps: the graph alone finds
  // a route.
  const auto hazard = [&avoid, &options](const SectorView& sector) {
    if (sector.Sector != options.From && sector.Sector != options.To && IsHazard(sector))
      avoid.Add(sector.Sector);
  };
  KnownWarps known = options.AvoidHazards ? map->ReadKnownWarpsVisitingOf({.Hazards = true}, hazard)
                                          : map->ReadKnownWarps();
  const bool later = map->Kind() == MapKind::Later;
  // The later game's routes mark the steps learned only from plots, from the warps as
  // read; a classic map's graph takes them over.
  const KnownGraph graph(later ? KnownWarps(known) : std::move(known));
  ShortestRoutes found;
  if (options.All) {
    found = AllShortestRoutes(graph, options.From, options.To, avoid);
  } else if (auto route = ShortestRoute(graph, options.From, options.To, avoid)) {
    found.Routes.push_back(std::move(*route));
  }
  std::vector<std::vector<bool>> plot_only;
  if (later)
    for (const Route& route : found.Routes) plot_only.push_back(PlotOnlySteps(known, route));
  if (options.Json) {
    WritePathJson(out, options, found, later ? &plot_only : nullptr);
  } else {
    std::string text;
    for (std::size_t i = 0; i < found.Routes.size(); ++i)
      text += MarkedRouteText(found.Routes[i], later ? plot_only[i] : std::vector<bool>()) + "\n";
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
                  "when no known path leads there. In a map of the later game (.db) the steps\n"
                  "of course plots are known warps too, and a step known only from a plot\n"
                  "shows as ~> (in JSON, plot_only: one flag per step of each path).\n\n"
                  "Examples:\n  quarnel path 1 2000\n  quarnel path 1 2000 --avoid 12,300-310\n"
                  "  quarnel path 1 2000 --all\n"
                  "  quarnel --db game.db path 1 2000 --avoid-hazards"},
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
  command->add_flag("--avoid-hazards", options->AvoidHazards,
                    "Never enter a sector whose last display showed fighters not yours, mines "
                    "or NavHaz above 0 (FROM and TO excepted)");
}

}  // namespace quarnel
