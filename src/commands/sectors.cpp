// `quarnel sectors`: the sectors the database knows, one line or JSON object each.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "commands/command.h"
#include "commands/commands.h"
#include "commands/sector_format.h"

namespace quarnel {

namespace {

struct SectorsOptions {
  bool Json = false;
  bool Complete = false, Seen = false, Unknown = false;
};

bool Listed(const SectorsOptions& options, KnownState state) {
  if (options.Complete) return state == KnownState::Complete;
  if (options.Seen) return state == KnownState::Seen;
  if (options.Unknown) return state == KnownState::Unknown;
  return state != KnownState::Unknown;
}

// What a line or an object shows of a sector.
constexpr SectorFacts kListed{.Ports = true, .Warps = true};

// The text goes out a piece at a time as the sectors are read, so the buffer stays small
// and warm and no sector is held.
constexpr std::size_t kPiece = 32 * 1024;

void WriteSectorsText(CommandOutput& out, MapDatabase& map, const SectorsOptions& options) {
  std::string text;
  text.reserve(kPiece + 256);
  // A universe of 5-digit sectors widens the columns, so its lines stay in line.
  const int width = SectorNumberWidth(map.SectorCount());
  map.ForEachSectorOf(kListed, [&](const SectorView& sector) {
    if (!Listed(options, sector.State)) return;
    AppendSectorLine(text, sector, width);
    if (text.size() >= kPiece) {
      out.Write(text);
      text.clear();
    }
  });
  out.Write(text);
}

// One JSON array written an object at a time as the sectors are read, so that neither the
// document nor its text is ever whole in memory.
void WriteSectorsJson(CommandOutput& out, MapDatabase& map, const SectorsOptions& options) {
  std::string text = "[";
  text.reserve(kPiece + 256);
  SectorJsonWriter writer(text);
  bool first = true;
  map.ForEachSectorOf(kListed, [&](const SectorView& sector) {
    if (!Listed(options, sector.State)) return;
    if (!first) text += ',';
    first = false;
    writer.Append(sector);
    if (text.size() >= kPiece) {
      out.Write(text);
      text.clear();
    }
  });
  text += "]\n";
  out.Write(text);
}

int RunSectors(const CommandContext& context, const SectorsOptions& options, CommandOutput& out) {
  const std::unique_ptr<MapDatabase> map = OpenChosenMap(context, DatabaseAccess::Read);
  if (options.Json)
    WriteSectorsJson(out, *map, options);
  else
    WriteSectorsText(out, *map, options);
  return kExitAnswer;
}

}  // namespace

void AddSectorsCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<SectorsOptions>();
  CLI::App* command =
      AddCommand(app, context,
                 {"sectors", "List the sectors the database knows",
                  "By default every sector known complete or seen. One line per sector: number,\n"
                  "state, port class (- for none), warps as stored (- for none), port name.\n\n"
                  "Examples:\n  quarnel sectors --complete\n  quarnel sectors --unknown | wc -l"},
                 options, RunSectors);
  AddJsonFlag(command, options->Json);
  CLI::Option* complete =
      command->add_flag("--complete", options->Complete, "Only the sectors whose warps are known");
  CLI::Option* seen =
      command->add_flag("--seen", options->Seen, "Only the sectors seen without their warps");
  CLI::Option* unknown =
      command->add_flag("--unknown", options->Unknown, "Only the sectors never seen");
  complete->excludes(seen)->excludes(unknown);
  seen->excludes(unknown);
}

}  // namespace quarnel
