// export, import and map: the map moved to and from other helpers, and drawn.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_database.h"
#include "commands/command_json.h"
#include "commands/command_line.h"
#include "commands/command_output.h"
#include "commands/map_graph.h"
#include "commands/map_render.h"
#include "commands/map_selection.h"
#include "commands/output_target.h"
#include "commands/routes.h"
#include "commands/sector_export.h"
#include "commands/warp_data.h"
#include "platform/record_file.h"
#include "platform/text.h"
#include "platform/whole_file.h"

namespace quarnel {

namespace {

// No answer: the message and the status come from the one map of failures to statuses.
int Failure(const std::string& message) {
  throw NoAnswer(message);
}

// ---- export ----------------------------------------------------------------------------

struct ExportOptions {
  bool Warps = false, Json = false, Csv = false, Dot = false;
  OutputChoice Output;
};

std::string ExportText(const ExportOptions& options, const SectorTable& records) {
  if (options.Warps) return WarpDataText(records);
  if (options.Json) {
    const JsonString text = SectorsJsonText(records);
    return std::string(text.begin(), text.end());
  }
  if (options.Csv) return SectorsCsvText(records);
  const KnownGraph graph(records);
  return MapDotText(BuildMapGraph(records, graph, WholeMapSelection(records)));
}

int RunExport(const CommandContext& context, const ExportOptions& options) {
  const int formats = options.Warps + options.Json + options.Csv + options.Dot;
  if (formats != 1) throw UsageError("export: choose one of --warps, --json, --csv, --dot");
  const std::string database = ChooseDatabaseFile(context.Database);
  const SectorTable records = ReadSectorTable(database);
  WriteAnswer(options.Output, database, ExportText(options, records));
  return kExitAnswer;
}

void AddExportCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<ExportOptions>();
  CLI::App* command = app.add_subcommand("export", "Write the map for another helper or program");
  command->add_flag("--warps", options->Warps,
                    "Warp data as every helper reads it: \":\", a line per complete sector "
                    "(its number and up to six warps), \":\"; CR LF");
  command->add_flag("--json", options->Json,
                    "One JSON document {\"format\":\"quarnel-sectors\",\"version\":1,"
                    "\"sectors\":[...]} of the 4000 sectors");
  command->add_flag("--csv", options->Csv,
                    "CSV: sector,state,port_class,port_name,warp1,...,warp7; 4000 rows");
  command->add_flag("--dot", options->Dot, "The known graph as DOT text for Graphviz");
  AddOutputOptions(*command, options->Output, "the map (whole, then renamed into place)");
  command->footer(
      "A seventh warp of a sector is not in the warp data: the other helpers read six.\n"
      "A CSV cell beginning with =, +, -, @, a tab or a carriage return is written with a\n"
      "leading ' so that a spreadsheet takes it as text. A file that is a Quarnel database\n"
      "or catalogue (or has a database's size) is not replaced without --force.\n\n"
      "Example:\n  quarnel --db ALPHA export --warps -o alpha-warps.txt");
  command->callback([&context, options] {
    context.Run = [&context, options] { return RunExport(context, *options); };
  });
}

// ---- import ----------------------------------------------------------------------------

struct ImportOptions {
  std::string Warps;
  bool Json = false;
};

std::string Plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

int RunImport(const CommandContext& context, const ImportOptions& options) {
  const std::string database = ChooseDatabaseFile(context.Database);
  // The whole file is read and checked before the database is opened: a bad line leaves
  // the database untouched. What is kept of it is at most a line a sector.
  WarpDataReader reader;
  const TakePiece take = [&reader](std::string_view piece) { reader.Feed(piece); };
  WarpData data;
  try {
    if (options.Warps == "-")
      ReadStandardInputInPieces(take);
    else
      ReadFileInPieces(options.Warps, take);
    data = reader.Finish();
  } catch (const WarpDataError& e) {
    return Failure(options.Warps + ": " + e.what() + "; nothing was imported");
  }
  const WarpDataMerge merge = ImportWarpDataInto(database, data);
  if (options.Json) {
    CommandJson answer = {{"completed", merge.Completed}, {"skipped", merge.Skipped}};
    WriteStandardOutput(JsonText(std::move(answer)));
  } else {
    WriteStandardOutput(Plural(merge.Completed, "sector", "sectors") + " became complete, " +
                        Plural(merge.Skipped, "line", "lines") + " skipped\n");
  }
  return kExitAnswer;
}

void AddImportCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<ImportOptions>();
  CLI::App* command = app.add_subcommand("import", "Merge another helper's warp data into the map");
  command
      ->add_option("--warps", options->Warps,
                   "The warp-data FILE (required; - is standard input): a sector and its warps "
                   "a line; lines of \":\", blank lines, \": ENDINTERROG\" and port reports "
                   "(a field with %) are passed over")
      ->option_text("FILE")
      ->required();
  command->add_flag("--json", options->Json, "Answer in JSON: {\"completed\",\"skipped\"}");
  command->footer(
      "Sectors complete in the database stay as they are; another sector with a warp in "
      "the file takes\nthe file's warps and becomes complete, its port kept. A line that "
      "does not begin with a sector\nnumber, or a warp above 4000, stops the import before "
      "anything is written (status 1).\n\n"
      "Example:\n  quarnel --db ALPHA import --warps teammate-warps.txt");
  command->callback([&context, options] {
    context.Run = [&context, options] {
      options->Json = options->Json || context.Json;
      return RunImport(context, *options);
    };
  });
}

// ---- map -------------------------------------------------------------------------------

enum class MapFile { Svg, Png, Dot };

struct MapOptions {
  std::optional<std::string> Output;  // none or "-": standard output
  bool Force = false;
  std::optional<MapFile> Format;
  std::optional<int> Size;
  std::optional<int> Around;
  int Depth = 3;
  std::vector<int> Path;
  std::vector<std::string> Avoid;
  bool NoFrontier = false;
};

struct MapFormatName {
  std::string_view Suffix;  // of a file name, in capitals
  const char* Name;         // as --format takes it
  MapFile File;
};
constexpr MapFormatName kMapFormats[] = {
    {".SVG", "svg", MapFile::Svg},
    {".PNG", "png", MapFile::Png},
    {".DOT", "dot", MapFile::Dot},
};

std::optional<MapFile> MapFileOf(const std::string& name) {
  const std::string upper = UpperText(name);
  for (const MapFormatName& format : kMapFormats) {
    if (upper.size() > format.Suffix.size() &&
        upper.compare(upper.size() - format.Suffix.size(), format.Suffix.size(), format.Suffix) ==
            0) {
      return format.File;
    }
  }
  return std::nullopt;
}

bool ToStandardOutput(const MapOptions& options) {
  return !options.Output || *options.Output == "-";
}

// --format chooses; without it a file's ending does, and standard output takes SVG. A file
// whose ending names another format than --format is most likely a slip.
MapFile ChosenMapFile(const MapOptions& options) {
  if (ToStandardOutput(options)) return options.Format.value_or(MapFile::Svg);
  const std::optional<MapFile> ending = MapFileOf(*options.Output);
  if (options.Format && ending && *ending != *options.Format)
    throw UsageError("map: --format and the ending of " + *options.Output + " disagree");
  if (options.Format) return *options.Format;
  if (!ending) {
    throw UsageError("map: the picture's file must end in .svg, .png or .dot (or give --format): " +
                     *options.Output);
  }
  return *ending;
}

// The sectors of every --avoid; a path's ends may not be among them.
SectorSet MapAvoids(const MapOptions& options) {
  SectorSet avoid;
  for (const std::string& list : options.Avoid) {
    try {
      AddSectorList(avoid, list);
    } catch (const std::invalid_argument& e) {
      throw UsageError(std::string("map: --avoid: ") + e.what());
    }
  }
  const char* ends[] = {"FROM", "TO"};
  for (std::size_t k = 0; k < options.Path.size(); ++k) {
    if (avoid.Contains(options.Path[k])) {
      throw UsageError(std::string("map: --avoid holds ") + ends[k] + " (" +
                       std::to_string(options.Path[k]) + ")");
    }
  }
  return avoid;
}

std::optional<MapSelection> SelectionFor(const MapOptions& options, const SectorTable& records,
                                         const KnownGraph& graph, const SectorSet& avoid) {
  if (options.Path.size() == 2)
    return PathSelection(records, graph, options.Path[0], options.Path[1], avoid);
  if (options.Around) return AroundSelection(records, graph, *options.Around, options.Depth);
  return WholeMapSelection(records);
}

std::string MapBytes(MapFile file, MapGraph graph, int size) {
  if (file == MapFile::Dot) return MapDotText(graph);
  if (file == MapFile::Svg) return RenderMapPicture(graph, PictureFormat::Svg);
  LimitPictureSize(graph, size);
  return RenderMapPicture(graph, PictureFormat::Png);
}

int RunMap(const CommandContext& context, const MapOptions& options) {
  const MapFile file = ChosenMapFile(options);
  if (options.Size && file != MapFile::Png) throw UsageError("map: --size is for PNG pictures");
  const SectorSet avoid = MapAvoids(options);
  const std::string database = ChooseDatabaseFile(context.Database);
  const SectorTable records = ReadSectorTable(database);
  const KnownGraph graph(records);
  const std::optional<MapSelection> selection = SelectionFor(options, records, graph, avoid);
  if (!selection) {
    return Failure("no known path from " + std::to_string(options.Path[0]) + " to " +
                   std::to_string(options.Path[1]) +
                   (options.Avoid.empty() ? "" : " that avoids the sectors given") +
                   "; no picture written");
  }
  std::string bytes;
  try {
    bytes = MapBytes(
        file, BuildMapGraph(records, graph, *selection, MapGraphOptions{!options.NoFrontier}),
        options.Size.value_or(kDefaultPictureSize));
  } catch (const MapRenderError& e) {
    return Failure(std::string("map: ") + e.what());
  }
  WriteAnswer({options.Output, options.Force}, database, bytes);
  return kExitAnswer;
}

// --avoid as CLI11 checks it: each value a list of sectors and ranges.
CLI::Validator MapSectorListCheck() {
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

void AddMapSelectionOptions(CLI::App* command, MapOptions& options) {
  CLI::Option* around = command->add_option(
      "--around", options.Around,
      "Draw only the sectors within --depth known hops of N, over warps out of them and into "
      "them; N is ringed twice");
  around->check(NumberIn(1, kSectorCount))->option_text("N");
  command->add_option("--depth", options.Depth, "The hops for --around (default 3)")
      ->check(NumberIn(0, kSectorCount))
      ->option_text("D")
      ->needs(around);
  CLI::Option* path =
      command
          ->add_option("--path", options.Path,
                       "Draw the shortest known path FROM TO (the path command's), highlighted, "
                       "its ends ringed twice, with the sectors next to it")
          ->expected(2)
          ->check(NumberIn(1, kSectorCount))
          ->option_text("FROM TO")
          ->excludes(around);
  command
      ->add_option("--avoid", options.Avoid,
                   "The path never enters these sectors: numbers and ranges, such as 12,300-310")
      ->check(MapSectorListCheck())
      ->needs(path);
  command->add_flag("--no-frontier", options.NoFrontier,
                    "Leave out the unexplored sectors: the never-seen sectors that known warps "
                    "lead to");
}

void AddMapCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<MapOptions>();
  CLI::App* command = app.add_subcommand("map", "Draw the known map as a picture (Graphviz)");
  command
      ->add_option("-o,--output", options->Output,
                   "Write the picture to FILE, whose ending chooses the format (.svg, .png or "
                   ".dot); without it, or with -, to standard output")
      ->option_text("FILE");
  command->add_flag("--force", options->Force,
                    "Replace FILE even when it is a Quarnel database or catalogue");
  const std::map<std::string, MapFile> formats = {
      {"svg", MapFile::Svg}, {"png", MapFile::Png}, {"dot", MapFile::Dot}};
  command
      ->add_option("--format", options->Format,
                   "svg, png or dot; on standard output svg unless given")
      ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case))
      ->option_text("svg|png|dot");
  command
      ->add_option("--size", options->Size,
                   "A PNG at most PX pixels on its longer side (default 4096)")
      ->check(NumberIn(16, 32768))
      ->option_text("PX");
  AddMapSelectionOptions(command, *options);
  command->footer(
      "Nodes are the complete and seen sectors, filled by port class; a line is a pair of "
      "warps both\nways, an arrow a warp known one way. A small open node is an unexplored "
      "sector: never seen,\nbut a complete sector's warp leads there. Up to " +
      std::to_string(kNeatoUpTo) +
      " nodes are laid out by neato, more by sfdp.\n\n"
      "Examples:\n  quarnel --db ALPHA map -o alpha.svg\n"
      "  quarnel --db ALPHA map -o home.png --around 1 --depth 2\n"
      "  quarnel --db ALPHA map --path 1 2000 --avoid 12 > trip.svg");
  command->callback([&context, options] {
    context.Run = [&context, options] { return RunMap(context, *options); };
  });
}

}  // namespace

void AddExchangeCommands(CLI::App& app, CommandContext& context) {
  AddExportCommand(app, context);
  AddImportCommand(app, context);
  AddMapCommand(app, context);
}

}  // namespace quarnel
