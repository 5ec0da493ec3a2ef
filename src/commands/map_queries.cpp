// The map queries: catalogue, stats, sectors, sector, path, nearest and deadends, each
// reading the database whole under a shared lock and answering from it; and analyse,
// which sits among them in the list of commands.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_database.h"
#include "commands/command_line.h"
#include "commands/command_output.h"
#include "commands/known_graph.h"
#include "commands/log_analysis.h"
#include "commands/query_text.h"
#include "commands/routes.h"
#include "commands/sector_format.h"
#include "database/database_stats.h"

namespace quarnel {

namespace {

CLI::Validator SectorRange() {
  return NumberIn(1, kSectorCount);
}

// One subcommand with its --json flag; `run` is what the command does with its options
// once parsing is over.
template <class Options>
CLI::App* AddQuery(CLI::App& app, CommandContext& context, const std::shared_ptr<Options>& options,
                   const char* name, const char* description, const char* footer,
                   int (*run)(const CommandContext&, const Options&)) {
  CLI::App* command = app.add_subcommand(name, description);
  command->add_flag("--json", options->Json, "Write the answer as one JSON document");
  command->footer(footer);
  command->callback([&context, options, run] {
    context.Run = [&context, options, run] {
      options->Json = options->Json || context.Json;
      return run(context, *options);
    };
  });
  return command;
}

SectorTable ReadChosenDatabase(const CommandContext& context) {
  return ReadSectorTable(ChooseDatabaseFile(context.Database));
}

// A list as the answer: one JSON array of toJson(item), or a line of toLine(item) each.
template <class Items, class ToJson, class ToLine>
void WriteListAnswer(bool json, const Items& items, ToJson toJson, ToLine toLine) {
  if (json) {
    CommandJson answer = JsonArray(items.size());
    for (const auto& item : items) answer.push_back(toJson(item));
    WriteJson(std::move(answer));
  } else {
    std::string text;
    for (const auto& item : items) text += toLine(item) + "\n";
    WriteOut(text);
  }
}

// --- catalogue -------------------------------------------------------------------------

struct CatalogueOptions {
  bool Json = false;
};

int RunCatalogue(const CommandContext& /*context*/, const CatalogueOptions& options) {
  const std::vector<CatalogueDatabase> catalogue = ReadCatalogueDatabases();
  WriteListAnswer(options.Json, catalogue, CatalogueJson, CatalogueLine);
  return kExitAnswer;
}

// --- stats -----------------------------------------------------------------------------

struct StatsOptions {
  bool Json = false;
};

int RunStats(const CommandContext& context, const StatsOptions& options) {
  DatabaseStats stats;
  for (const SectorRecord& record : ReadChosenDatabase(context)) CountRecord(stats, record);
  if (options.Json)
    WriteJson(StatsJson(stats));
  else
    WriteOut(StatsText(stats));
  return kExitAnswer;
}

// --- sectors ---------------------------------------------------------------------------

struct SectorsOptions {
  bool Json = false;
  bool Complete = false, Seen = false, Unknown = false;
};

bool Listed(const SectorsOptions& options, SectorState state) {
  if (options.Complete) return state == SectorState::Complete;
  if (options.Seen) return state == SectorState::Seen;
  if (options.Unknown) return state == SectorState::Unknown;
  return state != SectorState::Unknown;
}

// The text goes out a piece at a time, so the buffer stays small and warm.
constexpr std::size_t kPiece = 32 * 1024;

void WriteSectorsText(const SectorTable& table, const SectorsOptions& options) {
  std::string text;
  text.reserve(kPiece + 256);
  for (int sector = 1; sector <= kSectorCount; ++sector) {
    const SectorRecord& record = table[static_cast<std::size_t>(sector - 1)];
    if (!Listed(options, StateOf(record))) continue;
    AppendSectorLine(text, sector, record);
    if (text.size() >= kPiece) {
      WriteOut(text);
      text.clear();
    }
  }
  WriteOut(text);
}

// One JSON array written an object at a time through the library's serializer: one object
// filled again for every sector (its members keep their room) and dumped as it is made,
// so that neither the document nor its text is ever whole in memory.
void WriteSectorsJson(const SectorTable& table, const SectorsOptions& options) {
  std::string text = "[";
  text.reserve(kPiece + 256);
  nlohmann::detail::serializer<CommandJson> serializer(
      nlohmann::detail::output_adapter<char, std::string>(text), ' ',
      CommandJson::error_handler_t::replace);
  CommandJson object;
  bool first = true;
  for (int sector = 1; sector <= kSectorCount; ++sector) {
    const SectorRecord& record = table[static_cast<std::size_t>(sector - 1)];
    if (!Listed(options, StateOf(record))) continue;
    if (!first) text += ',';
    first = false;
    FillSectorJson(object, sector, record);
    serializer.dump(object, false, false, 0);
    if (text.size() >= kPiece) {
      WriteOut(text);
      text.clear();
    }
  }
  text += "]\n";
  WriteOut(text);
}

int RunSectors(const CommandContext& context, const SectorsOptions& options) {
  const SectorTable table = ReadChosenDatabase(context);
  if (options.Json)
    WriteSectorsJson(table, options);
  else
    WriteSectorsText(table, options);
  return kExitAnswer;
}

// --- sector ----------------------------------------------------------------------------

struct SectorOptions {
  bool Json = false;
  std::vector<int> Sectors;
};

int RunSector(const CommandContext& context, const SectorOptions& options) {
  const SectorTable table = ReadChosenDatabase(context);
  const KnownGraph graph(table);
  CommandJson answer = CommandJson::array();
  std::string text;
  for (const int sector : options.Sectors) {
    const auto in = graph.WarpsIn(sector);
    const SectorReport report{sector, table[static_cast<std::size_t>(sector - 1)],
                              std::vector<int>(in.begin(), in.end()), OneWayWarps(graph, sector)};
    if (options.Json) {
      answer.push_back(SectorReportJson(report));
    } else {
      if (!text.empty()) text += '\n';
      text += SectorReportText(report);
    }
  }
  if (options.Json)
    WriteJson(std::move(answer));
  else
    WriteOut(text);
  return kExitAnswer;
}

// --- path and nearest ------------------------------------------------------------------

// --avoid as CLI11 checks it: each value a list of sectors and ranges.
CLI::Validator SectorListCheck() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        try {
          ParseSectorList(value);
          return "";
        } catch (const std::invalid_argument& e) {
          return e.what();
        }
      },
      "LIST");
}

CLI::Option* AddAvoid(CLI::App* command, std::vector<std::string>& lists) {
  return command
      ->add_option("--avoid", lists,
                   "Never enter these sectors: numbers and ranges, such as 12,300-310")
      ->check(SectorListCheck());
}

// The sectors of every --avoid; the ends of the route may not be among them.
SectorSet AvoidedSectors(const std::vector<std::string>& lists,
                         const std::vector<std::pair<const char*, int>>& ends) {
  SectorSet avoid;
  for (const std::string& list : lists) AddSectorList(avoid, list);
  for (const auto& [what, sector] : ends)
    if (avoid.Contains(sector))
      throw UsageError("--avoid holds " + std::string(what) + " (" + std::to_string(sector) + ")");
  return avoid;
}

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
std::string NoRouteReason(const SectorTable& table, const KnownGraph& graph, int from, int to,
                          const SectorSet& avoid) {
  switch (StateOf(table[static_cast<std::size_t>(from - 1)])) {
    case SectorState::Seen:
      return Sector(from) + " is seen only: its warps are not known";
    case SectorState::Unknown:
      return Sector(from) + " was never seen: its warps are not known";
    case SectorState::Complete:
      break;
  }
  const std::span<const std::int16_t> in = graph.WarpsIn(to);
  if (in.empty()) return "no known warp leads into " + std::to_string(to);
  const auto open = std::find_if(in.begin(), in.end(),
                                 [&avoid](std::int16_t sector) { return !avoid.Contains(sector); });
  if (open == in.end()) return Sector(in.front()) + " is avoided";
  return "";
}

int RunPath(const CommandContext& context, const PathOptions& options) {
  const SectorSet avoid =
      AvoidedSectors(options.Avoid, {{"FROM", options.From}, {"TO", options.To}});
  const SectorTable table = ReadChosenDatabase(context);
  const KnownGraph graph(table);
  ShortestRoutes found;
  if (options.All) {
    found = AllShortestRoutes(graph, options.From, options.To, avoid);
  } else if (auto route = ShortestRoute(graph, options.From, options.To, avoid)) {
    found.Routes.push_back(std::move(*route));
  }
  if (options.Json) {
    // Room for every member first: an object that outgrows its room copies what it holds,
    // and the paths may be a thousand long routes.
    CommandJson answer = JsonObject(5);
    answer["from"] = options.From;
    answer["to"] = options.To;
    answer["hops"] = nullptr;
    if (!found.Routes.empty()) answer["hops"] = found.Routes.front().size() - 1;
    answer["paths"] = found.Routes;
    if (options.All) answer["stopped"] = found.Stopped;
    WriteJson(std::move(answer));
  } else {
    std::string text;
    for (const Route& route : found.Routes) text += RouteText(route) + "\n";
    WriteOut(text);
    if (found.Routes.empty()) {
      const std::string why = NoRouteReason(table, graph, options.From, options.To, avoid);
      WriteNote("no known path from " + std::to_string(options.From) + " to " +
                std::to_string(options.To) + (why.empty() ? "" : " (" + why + ")"));
    }
    if (found.Stopped)
      WriteNote("stopped after " + std::to_string(found.Routes.size()) + " paths; there are more");
  }
  return found.Routes.empty() ? kExitNoAnswer : kExitAnswer;
}

struct NearestOptions {
  bool Json = false;
  int From = 0;
  bool Unexplored = false, Port = false;
  std::optional<int> Class;
  int Count = 5;
  std::vector<std::string> Avoid;
};

std::function<bool(int)> TargetTest(const NearestOptions& options, const SectorTable& table) {
  const auto record = [&table](int sector) -> const SectorRecord& {
    return table[static_cast<std::size_t>(sector - 1)];
  };
  if (options.Unexplored) return [record](int s) { return !IsComplete(record(s)); };
  if (options.Class) {
    const int wanted = *options.Class;
    return [record, wanted](int s) { return HasPort(record(s)) && record(s).PortClass == wanted; };
  }
  return [record](int s) { return HasPort(record(s)); };
}

int RunNearest(const CommandContext& context, const NearestOptions& options) {
  if (!options.Unexplored && !options.Port && !options.Class)
    throw UsageError("nearest needs one of --unexplored, --class C or --port");
  const SectorSet avoid = AvoidedSectors(options.Avoid, {{"FROM", options.From}});
  const SectorTable table = ReadChosenDatabase(context);
  const KnownGraph graph(table);
  const std::vector<NearTarget> targets = Nearest(graph, options.From, TargetTest(options, table),
                                                  static_cast<std::size_t>(options.Count), avoid);
  WriteListAnswer(options.Json, targets, NearestJson, NearestLine);
  if (!options.Json && targets.empty()) WriteNote("nothing of that kind within known reach");
  return targets.empty() ? kExitNoAnswer : kExitAnswer;
}

// --- deadends --------------------------------------------------------------------------

struct DeadEndsOptions {
  bool Json = false;
};

int RunDeadEnds(const CommandContext& context, const DeadEndsOptions& options) {
  const KnownGraph graph(ReadChosenDatabase(context));
  const std::vector<DeadEnd> ends = DeadEnds(graph);
  WriteListAnswer(
      options.Json, ends,
      [](const DeadEnd& end) {
        return CommandJson{{"sector", end.Sector}, {"warp", end.Warp}};
      },
      DeadEndLine);
  return kExitAnswer;
}

// --- registration ----------------------------------------------------------------------

void AddCatalogueCommand(CLI::App& app, CommandContext& context) {
  AddQuery(app, context, std::make_shared<CatalogueOptions>(), "catalogue",
           "List the databases of the catalogue",
           "One line per database of MapRef.Dat: slot, name, description, and the counts of\n"
           "ports of class 0 to 3 saved when the database was last left.\n\n"
           "Example:\n  quarnel catalogue",
           RunCatalogue);
}

void AddStatsCommand(CLI::App& app, CommandContext& context) {
  AddQuery(app, context, std::make_shared<StatsOptions>(), "stats",
           "Show the figures of the summary panel",
           "The ports of each class among the complete sectors, the sectors with their warps\n"
           "known, those seen without them, and both, with percentages of 4000, as the\n"
           "summary panel shows them.\n\n"
           "Example:\n  quarnel --db ALPHA stats",
           RunStats);
}

void AddSectorsCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<SectorsOptions>();
  CLI::App* command =
      AddQuery(app, context, options, "sectors", "List the sectors the database knows",
               "By default every sector known complete or seen. One line per sector: number,\n"
               "state, port class (- for none), warps as stored (- for none), port name.\n\n"
               "Examples:\n  quarnel sectors --complete\n  quarnel sectors --unknown | wc -l",
               RunSectors);
  CLI::Option* complete =
      command->add_flag("--complete", options->Complete, "Only the sectors whose warps are known");
  CLI::Option* seen =
      command->add_flag("--seen", options->Seen, "Only the sectors seen without their warps");
  CLI::Option* unknown =
      command->add_flag("--unknown", options->Unknown, "Only the sectors never seen");
  complete->excludes(seen)->excludes(unknown);
  seen->excludes(unknown);
}

void AddSectorCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<SectorOptions>();
  CLI::App* command = AddQuery(
      app, context, options, "sector", "Report sectors in full",
      "For each sector: its state, its port, its warps as stored, the sectors whose known\n"
      "warps lead in, and its one-way warps (to complete sectors with no warp back).\n\n"
      "Example:\n  quarnel sector 1 2000",
      RunSector);
  command->add_option("N", options->Sectors, "Sector numbers, 1 to 4000")
      ->required()
      ->check(SectorRange());
}

void AddPathCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<PathOptions>();
  CLI::App* command =
      AddQuery(app, context, options, "path", "Find the fewest hops from one sector to another",
               "Only warps of complete sectors are known. The search is breadth first, each\n"
               "sector's warps in slot order, and the first path found is shown. Exit status 1\n"
               "when no known path leads there.\n\n"
               "Examples:\n  quarnel path 1 2000\n  quarnel path 1 2000 --avoid 12,300-310\n"
               "  quarnel path 1 2000 --all",
               RunPath);
  command->add_option("FROM", options->From, "Where the path starts")
      ->required()
      ->check(SectorRange());
  command->add_option("TO", options->To, "Where it ends")->required()->check(SectorRange());
  AddAvoid(command, options->Avoid);
  command->add_flag("--all", options->All,
                    "Every shortest path, in ascending order of their sectors, at most 1000");
}

void AddNearestCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<NearestOptions>();
  CLI::App* command = AddQuery(
      app, context, options, "nearest", "Find the nearest sectors of a kind",
      "The K sectors nearest to FROM by known hops, ties by sector number, FROM itself\n"
      "included; each with its hops and path. Exit status 1 when none is within known\n"
      "reach.\n\n"
      "Examples:\n  quarnel nearest 1 --unexplored\n  quarnel nearest 1 --class 0 --count 3\n"
      "  quarnel nearest 1 --port --avoid 12",
      RunNearest);
  command->add_option("FROM", options->From, "Where to look from")
      ->required()
      ->check(SectorRange());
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
      ->check(NumberIn(1, kSectorCount));
  AddAvoid(command, options->Avoid);
}

void AddDeadEndsCommand(CLI::App& app, CommandContext& context) {
  AddQuery(app, context, std::make_shared<DeadEndsOptions>(), "deadends", "List the dead ends",
           "The complete sectors with exactly one known warp out: one line each, the sector\n"
           "and that warp.\n\n"
           "Example:\n  quarnel deadends",
           RunDeadEnds);
}

}  // namespace

void AddMapQueryCommands(CLI::App& app, CommandContext& context) {
  AddCatalogueCommand(app, context);
  AddStatsCommand(app, context);
  AddAnalyseCommand(app, context);
  AddSectorsCommand(app, context);
  AddSectorCommand(app, context);
  AddPathCommand(app, context);
  AddNearestCommand(app, context);
  AddDeadEndsCommand(app, context);
}

}  // namespace quarnel
