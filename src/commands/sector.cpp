// `quarnel sector N...`: sectors in full, with what leads into them.
#include <CLI/CLI.hpp>
#include <memory>
#include <utility>
#include <vector>

#include "commands/command.h"
#include "commands/commands.h"
#include "commands/query_text.h"
#include "commands/watch_answer.h"
#include "database/sqlite_map_database.h"
#include "map/known_graph.h"
#include "map/routes.h"

namespace quarnel {

namespace {

// The parser fills these fields through the references that AddSectorCommand binds; the run
// functions only read them.
struct SectorOptions {
  bool Json = false;
  std::vector<int> Sectors;
  bool Watch = false;
};

// Opens the map anew at each call and keeps nothing afterwards, so under --watch a repeated answer
// reads the database as it then stands.
int AnswerSector(const CommandContext& context, const SectorOptions& options, CommandOutput& out) {
  const std::unique_ptr<MapDatabase> map = OpenChosenMap(context, DatabaseAccess::Read);
  // The upper bound is the universe's own size, known only once the map is open, so it is checked
  // here and not by the parser. All the numbers are checked before the first report is built.
  for (const int sector : options.Sectors) CheckInRange("N", sector, 1, map->SectorCount());
  // The known warps and the sectors asked for, not every sector's view: a view holds room
  // for every kind's facts, and 4000 of them cost more to make than the answer.
  const KnownGraph graph(map->ReadKnownWarps());
  // Without a SQLite store there is no newest time to ask for, and the reports carry an empty
  // string.
  const std::string newest = map->Sqlite() != nullptr ? map->Sqlite()->store().NewestTime() : "";
  // Indexed by position in options.Sectors, not by sector number: for `sector 1 2000`, warps_in[1]
  // belongs to sector 2000. The loop moves each list into its report, so an entry can be used only
  // once.
  std::vector<std::vector<int>> warps_in = WarpsInto(graph, options.Sectors);
  CommandJson answer = CommandJson::array();
  std::string text;
  for (std::size_t k = 0; k < options.Sectors.size(); ++k) {
    const int sector = options.Sectors[k];
    const SectorReport report{map->ReadSector(sector), std::move(warps_in[k]),
                              OneWayWarps(graph, sector), newest};
    if (options.Json) {
      answer.push_back(SectorReportJson(report));
    } else {
      // A blank line separates two reports; none comes before the first.
      if (!text.empty()) text += '\n';
      text += SectorReportText(report);
    }
  }
  // The JSON is an array even when one sector was asked for, so a script reads one shape.
  if (options.Json)
    out.WriteJson(std::move(answer));
  else
    out.Write(text);
  return kExitAnswer;
}

int RunSector(const CommandContext& context, const SectorOptions& options, CommandOutput& out) {
  if (!options.Watch) return AnswerSector(context, options, out);
  return WatchAnswer(context, out,
                     [&](CommandOutput& answer) { return AnswerSector(context, options, answer); });
}

}  // namespace

void AddSectorCommand(CLI::App& app, CommandContext& context) {
  // Parsing writes to these options after this function has returned, so they can't be locals on
  // its stack.
  auto options = std::make_shared<SectorOptions>();
  CLI::App* command = AddCommand(
      app, context,
      {"sector", "Report sectors in full",
       "For each sector: its state, its port, its warps as stored, the sectors whose known\n"
       "warps lead in, and its one-way warps (to complete sectors with no warp back). For\n"
       "a map of the later game (.db) also its port's pattern, the last report of each\n"
       "product and its age against the newest game time of the map, every stored line\n"
       "of its last display, its hazards, its density scan and where it was seen.\n\n"
       "With --watch the reports are shown again whenever the database changes.\n\n"
       "Example:\n  quarnel sector 1 2000"},
      options, RunSector);
  AddJsonFlag(command, options->Json);
  AddWatchFlag(command, options->Watch);
  command->add_option("N", options->Sectors, "Sector numbers, 1 to the universe's sectors")
      ->required()
      ->check(SectorNumber());
}

}  // namespace quarnel
