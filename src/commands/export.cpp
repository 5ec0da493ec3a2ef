// `quarnel export`: the map written for another helper or program.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/commands.h"
#include "commands/map_graph.h"
#include "commands/output_target.h"
#include "commands/sector_export.h"
#include "commands/warp_data.h"
#include "map/known_graph.h"
#include "map/map_selection.h"

namespace quarnel {

namespace {

struct ExportOptions {
  // JsonDocument is a format of its own, not the global --json.
  bool Warps = false, JsonDocument = false, Csv = false, Dot = false;
  OutputChoice Output;
};

std::string ExportText(const ExportOptions& options, const std::vector<SectorView>& sectors) {
  if (options.Warps) return WarpDataText(sectors, static_cast<int>(sectors.size()));
  if (options.JsonDocument) {
    const JsonString text = SectorsJsonText(sectors);
    return std::string(text.begin(), text.end());
  }
  if (options.Csv) return SectorsCsvText(sectors);
  const KnownGraph graph(sectors);
  return MapDotText(BuildMapGraph(sectors, graph, WholeMapSelection(graph)));
}

int RunExport(const CommandContext& context, const ExportOptions& options, CommandOutput& out) {
  const int formats = options.Warps + options.JsonDocument + options.Csv + options.Dot;
  if (formats != 1) throw UsageError("export: choose one of --warps, --json, --csv, --dot");
  std::string database;
  std::vector<SectorView> sectors;
  {
    // Let go of the database before the answer is written: with --force it may be the
    // file written.
    const std::unique_ptr<MapDatabase> map = OpenChosenMap(context, DatabaseAccess::Read);
    database = map->Path();
    // Every format shows the ports and the warps, and nothing else of a sector.
    sectors = map->ReadAllOf({.Ports = true, .Warps = true});
  }
  if (options.Dot && IsStandardOutput(options.Output)) {
    // A whole map's DOT text is written as it is made, never held at once.
    const KnownGraph graph(sectors);
    WriteMapDot(BuildMapGraph(sectors, graph, WholeMapSelection(graph)),
                [&out](std::string_view piece) { out.Write(piece); });
    return kExitAnswer;
  }
  WriteAnswer(out, options.Output, database, ExportText(options, sectors));
  return kExitAnswer;
}

}  // namespace

void AddExportCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<ExportOptions>();
  CLI::App* command = AddCommand(
      app, context,
      {"export", "Write the map for another helper or program",
       "A seventh warp of a sector is not in the warp data: the other helpers read six.\n"
       "A CSV cell beginning with =, +, -, @, a tab or a carriage return is written with a\n"
       "leading ' so that a spreadsheet takes it as text. A file that is a Quarnel database\n"
       "or catalogue (or has a database's size) is not replaced without --force.\n\n"
       "Example:\n  quarnel --db ALPHA export --warps -o alpha-warps.txt"},
      options, RunExport);
  command->add_flag("--warps", options->Warps,
                    "Warp data as every helper reads it: \":\", a line per complete sector "
                    "(its number and up to six warps), \":\"; CR LF");
  command->add_flag("--json", options->JsonDocument,
                    "One JSON document {\"format\":\"quarnel-sectors\",\"version\":1,"
                    "\"sectors\":[...]} of the 4000 sectors");
  command->add_flag("--csv", options->Csv,
                    "CSV: sector,state,port_class,port_name,warp1,...,warp7; 4000 rows");
  command->add_flag("--dot", options->Dot, "The known graph as DOT text for Graphviz");
  AddOutputOptions(*command, options->Output, "the map (whole, then renamed into place)");
}

}  // namespace quarnel
