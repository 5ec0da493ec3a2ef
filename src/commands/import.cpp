// `quarnel import --warps FILE`: another helper's warp data merged into the map.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/commands.h"
#include "commands/warp_data.h"
#include "database/sqlite_map_store.h"
#include "platform/whole_file.h"

namespace quarnel {

namespace {

struct ImportOptions {
  std::string Warps;
  bool Json = false;
};

std::string Plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

WarpData ReadWarpData(const std::string& file, int most) {
  WarpDataReader reader(most);
  const TakePiece take = [&reader](std::string_view piece) { reader.Feed(piece); };
  try {
    if (file == "-")
      ReadStandardInputInPieces(take);
    else
      ReadFileInPieces(file, take);
    return reader.Finish();
  } catch (const WarpDataError& e) {
    throw NoAnswer(file + ": " + e.what() + "; nothing was imported");
  }
}

// The whole write, under the exclusive lock from the first read to the close, so that no
// other writer's change is lost. Only the sectors that became complete are written, each in
// place, so a program holding the file open keeps seeing it, and what the warp data does
// not change of a sector (its port) stays as it was.
WarpDataMerge MergeInto(const MapChoice& choice, const std::string& file, const WarpData& data) {
  const std::unique_ptr<MapDatabase> map = OpenMapDatabaseOrThrow(choice, DatabaseAccess::Write);
  std::vector<SectorView> sectors = map->ReadAll();
  // A later game's universe grows to the warp data's largest sector: its sectors beyond
  // the file's count are unknown until the lines make them complete.
  if (map->Kind() == MapKind::Later)
    for (const WarpDataLine& line : data.Sectors)
      while (static_cast<int>(sectors.size()) < line.Sector) {
        SectorView unknown;
        unknown.Sector = static_cast<int>(sectors.size()) + 1;
        sectors.push_back(std::move(unknown));
      }
  WarpDataMerge merge;
  try {
    merge = MergeWarpData(data, sectors);
  } catch (const WarpDataError& e) {
    throw NoAnswer(file + ": " + e.what() + "; nothing was imported");
  }
  std::vector<SectorView> changed;
  changed.reserve(merge.Changed.size());
  for (const int sector : merge.Changed)
    changed.push_back(std::move(sectors[static_cast<std::size_t>(sector - 1)]));
  map->WriteSectors(changed);
  map->Close();
  return merge;
}

int RunImport(const CommandContext& context, const ImportOptions& options, CommandOutput& out) {
  const MapChoice choice = ChooseMapDatabase(context.Database);
  // The whole file is read and checked before the database is opened: a bad line leaves
  // the database untouched. What is kept of it is at most a line a sector.
  const WarpData data = ReadWarpData(
      options.Warps, choice.Kind == MapKind::Later ? sqlite_map::kMaxSectors : kSectorCount);
  const WarpDataMerge merge = MergeInto(choice, options.Warps, data);
  if (options.Json) {
    out.WriteJson({{"completed", merge.Completed}, {"skipped", merge.Skipped}});
  } else {
    out.Write(Plural(merge.Completed, "sector", "sectors") + " became complete, " +
              Plural(merge.Skipped, "line", "lines") + " skipped\n");
  }
  return kExitAnswer;
}

}  // namespace

void AddImportCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<ImportOptions>();
  CLI::App* command = AddCommand(
      app, context,
      {"import", "Merge another helper's warp data into the map",
       "Sectors complete in the database stay as they are; another sector with a warp in "
       "the file takes\nthe file's warps and becomes complete, its port kept. A line that "
       "does not begin with a sector\nnumber, or a warp above 4000, stops the import before "
       "anything is written (status 1).\n\n"
       "Example:\n  quarnel --db ALPHA import --warps teammate-warps.txt"},
      options, RunImport);
  command
      ->add_option("--warps", options->Warps,
                   "The warp-data FILE (required; - is standard input): a sector and its warps "
                   "a line; lines of \":\", blank lines, \": ENDINTERROG\" and port reports "
                   "(a field with %) are passed over")
      ->option_text("FILE")
      ->required();
  AddJsonFlag(command, options->Json, "Answer in JSON: {\"completed\",\"skipped\"}");
}

}  // namespace quarnel
