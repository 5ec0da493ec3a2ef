// `quarnel map`: the known map drawn as a picture through Graphviz.
#include <CLI/CLI.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/command.h"
#include "commands/commands.h"
#include "commands/map_graph.h"
#include "commands/map_render.h"
#include "commands/output_target.h"
#include "commands/sector_options.h"
#include "map/known_graph.h"
#include "map/map_selection.h"
#include "platform/text.h"

namespace quarnel {

namespace {

// The hops for --around: digits only, shown with the classic file's range; the range
// itself is checked against the open database.
CLI::Validator DepthNumber() {
  // The digits check stays the one SectorNumber makes; only the range shown in the help is
  // replaced, on this local copy, so that it starts at 0.
  CLI::Validator number = SectorNumber();
  number.description("[0 - " + std::to_string(kSectorCount) + "]");
  return number;
}

enum class MapFile { Svg, Png, Dot };

// Filled by the parser and read once the command runs. The optional fields keep "not given" apart
// from a value, which later choices depend on: RunMap refuses a given --size unless the picture is
// a PNG, and fills in the default itself.
struct MapOptions {
  std::optional<std::string> Output;  // none or "-": standard output
  bool Force = false;
  std::optional<MapFile> Format;
  std::optional<int> Size;
  std::optional<int> Around;
  int Depth = 3;
  // Empty, or FROM and then TO: the option takes exactly two numbers.
  std::vector<int> Path;
  std::vector<std::string> Avoid;
  bool NoFrontier = false;
};

struct MapFormatName {
  std::string_view Suffix;  // of a file name, in capitals
  const char* Name;         // as --format takes it
  MapFile File;
};
// The suffixes must stay in capitals, because MapFileOf compares them with a name it has turned
// into capitals.
constexpr MapFormatName kMapFormats[] = {
    {".SVG", "svg", MapFile::Svg},
    {".PNG", "png", MapFile::Png},
    {".DOT", "dot", MapFile::Dot},
};

// The format a file name's ending stands for, in either case: "trip.Svg" becomes "TRIP.SVG", whose
// last four characters match ".SVG". None for any other ending.
std::optional<MapFile> MapFileOf(const std::string& name) {
  const std::string upper = UpperText(name);
  for (const MapFormatName& format : kMapFormats) {
    // The name must be longer than the suffix, which keeps the subtraction from wrapping below
    // zero and means that a file called just ".svg" counts as having no ending.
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
  // Standard output has no ending to look at, so the checks on the file name below are for real
  // files only.
  if (ToStandardOutput(options)) return options.Format.value_or(MapFile::Svg);
  const std::optional<MapFile> ending = MapFileOf(*options.Output);
  // Only an ending known to kMapFormats can disagree: --format png with "a.svg" is refused, with
  // "a.pic" it writes a PNG.
  if (options.Format && ending && *ending != *options.Format)
    throw UsageError("map: --format and the ending of " + *options.Output + " disagree");
  if (options.Format) return *options.Format;
  if (!ending) {
    throw UsageError("map: the picture's file must end in .svg, .png or .dot (or give --format): " +
                     *options.Output);
  }
  return *ending;
}

// The sector numbers given, against the universe's count; the sectors of every --avoid, a
// path's ends not among them.
SectorSet CheckedSectors(const MapOptions& options, int sectors) {
  // The parser cannot make these checks, since the sector count is known only once the map is
  // open.
  if (options.Around) CheckInRange("--around", *options.Around, 1, sectors);
  CheckInRange("--depth", options.Depth, 0, sectors);
  for (const int end : options.Path) CheckInRange("--path", end, 1, sectors);
  std::vector<std::pair<const char*, int>> ends;
  const char* names[] = {"FROM", "TO"};
  // Pairs each end with its label, so --path 1 2000 gives FROM 1 and TO 2000; the bound of 2 keeps
  // k inside names. Without --path the list stays empty.
  for (std::size_t k = 0; k < options.Path.size() && k < 2; ++k)
    ends.emplace_back(names[k], options.Path[k]);
  return AvoidedSectors(options.Avoid, ends, sectors, "map: ");
}

// Only the path search may come back empty: RunMap takes an empty result to mean that no path was
// found and reads Path[0] and Path[1] for its message, which do not exist without --path.
std::optional<MapSelection> SelectionFor(const MapOptions& options, const KnownGraph& graph,
                                         const SectorSet& avoid) {
  if (options.Path.size() == 2)
    return PathSelection(graph, options.Path[0], options.Path[1], avoid);
  if (options.Around) return AroundSelection(graph, *options.Around, options.Depth);
  return WholeMapSelection(graph);
}

// DOT text is returned without rendering, and only a PNG uses the size. The graph is taken by
// value, so the limit is set on this function's own copy.
std::string MapBytes(MapFile file, MapGraph graph, int size) {
  if (file == MapFile::Dot) return MapDotText(graph);
  if (file == MapFile::Svg) return RenderMapPicture(graph, PictureFormat::Svg);
  LimitPictureSize(graph, size);
  return RenderMapPicture(graph, PictureFormat::Png);
}

int RunMap(const CommandContext& context, const MapOptions& options, CommandOutput& out) {
  // The format is settled before the database is opened, so a mistake in these options ends the
  // command without reading the map.
  const MapFile file = ChosenMapFile(options);
  if (options.Size && file != MapFile::Png) throw UsageError("map: --size is for PNG pictures");
  // Declared outside the block because they are needed after the map has been closed at its end.
  std::string database;
  std::vector<SectorView> sectors;
  SectorSet avoid;
  {
    // Let go of the database before the picture is written: with --force it may be the
    // file written.
    const std::unique_ptr<MapDatabase> map = OpenChosenMap(context, DatabaseAccess::Read);
    // Checked before ReadAll, so a number out of range ends the command before the sectors are
    // read.
    avoid = CheckedSectors(options, map->SectorCount());
    database = map->Path();
    sectors = map->ReadAll();
  }
  const KnownGraph graph(sectors);
  const std::optional<MapSelection> selection = SelectionFor(options, graph, avoid);
  if (!selection) {
    // Thrown before WriteAnswer is reached, so an existing output file is left as it was.
    throw NoAnswer("no known path from " + std::to_string(options.Path[0]) + " to " +
                   std::to_string(options.Path[1]) +
                   (options.Avoid.empty() ? "" : " that avoids the sectors given") +
                   "; no picture written");
  }
  std::string bytes;
  // The whole picture is built in memory first; a rendering that fails ends here as NoAnswer, with
  // nothing written.
  try {
    bytes = MapBytes(
        file, BuildMapGraph(sectors, graph, *selection, MapGraphOptions{!options.NoFrontier}),
        options.Size.value_or(kDefaultPictureSize));
  } catch (const MapRenderError& e) {
    throw NoAnswer(std::string("map: ") + e.what());
  }
  WriteAnswer(out, {options.Output, options.Force}, database, bytes);
  return kExitAnswer;
}

// The parser enforces which options go together: --depth needs --around, --avoid needs --path, and
// --path excludes --around. SelectionFor relies on this and does not report an option it has no
// use for.
void AddMapSelectionOptions(CLI::App* command, MapOptions& options) {
  CLI::Option* around = command->add_option(
      "--around", options.Around,
      "Draw only the sectors within --depth known hops of N, over warps out of them and into "
      "them; N is ringed twice");
  around->check(SectorNumber())->option_text("N");
  command->add_option("--depth", options.Depth, "The hops for --around (default 3)")
      ->check(DepthNumber())
      ->option_text("D")
      ->needs(around);
  CLI::Option* path =
      command
          ->add_option("--path", options.Path,
                       "Draw the shortest known path FROM TO (the path command's), highlighted, "
                       "its ends ringed twice, with the sectors next to it")
          ->expected(2)
          ->check(SectorNumber())
          ->option_text("FROM TO")
          ->excludes(around);
  AddAvoid(command, options.Avoid,
           "The path never enters these sectors: numbers and ranges, such as 12,300-310")
      ->needs(path);
  command->add_flag("--no-frontier", options.NoFrontier,
                    "Leave out the unexplored sectors: the never-seen sectors that known warps "
                    "lead to");
}

}  // namespace

void AddMapCommand(CLI::App& app, CommandContext& context) {
  // Shared, because the options registered below write into this object when the command line is
  // parsed, after this function has returned; AddCommand is given the pointer along with RunMap.
  auto options = std::make_shared<MapOptions>();
  CLI::App* command =
      AddCommand(app, context,
                 {"map", "Draw the known map as a picture (Graphviz)",
                  "Nodes are the complete and seen sectors, filled by port class; a line is a "
                  "pair of warps both\nways, an arrow a warp known one way. A small open node "
                  "is an unexplored sector: never seen,\nbut a complete sector's warp leads "
                  "there. Up to " +
                      std::to_string(kNeatoUpTo) +
                      " nodes are laid out by neato, more by sfdp.\n\n"
                      "Examples:\n  quarnel --db ALPHA map -o alpha.svg\n"
                      "  quarnel --db ALPHA map -o home.png --around 1 --depth 2\n"
                      "  quarnel --db ALPHA map --path 1 2000 --avoid 12 > trip.svg"},
                 options, RunMap);
  command
      ->add_option("-o,--output", options->Output,
                   "Write the picture to FILE, whose ending chooses the format (.svg, .png or "
                   ".dot); without it, or with -, to standard output")
      ->option_text("FILE");
  command->add_flag("--force", options->Force,
                    "Replace FILE even when it is a Quarnel database or catalogue");
  // This table serves --format while kMapFormats serves file endings, so a new format has to be
  // added to both.
  const std::map<std::string, MapFile> formats = {
      {"svg", MapFile::Svg}, {"png", MapFile::Png}, {"dot", MapFile::Dot}};
  command
      ->add_option("--format", options->Format,
                   "svg, png or dot; on standard output svg unless given")
      ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case))
      ->option_text("svg|png|dot");
  // Accepted here with any format, as the format may depend on the file's ending; RunMap turns it
  // down for SVG and DOT.
  command
      ->add_option("--size", options->Size,
                   "A PNG at most PX pixels on its longer side (default 4096)")
      ->check(NumberIn(16, 32768))
      ->option_text("PX");
  AddMapSelectionOptions(command, *options);
}

}  // namespace quarnel
