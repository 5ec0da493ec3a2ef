// `quarnel new FILE.db [--sectors N]`: a new, empty map of the later game. The one command
// that makes a database: every other one refuses a missing file.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "commands/command.h"
#include "commands/commands.h"
#include "database/map_choice.h"
#include "database/sqlite_map_database.h"
#include "database/sqlite_map_store.h"

namespace quarnel {

namespace {

struct NewOptions {
  std::string File;
  int Sectors = 0;
};

int RunNew(const CommandContext&, const NewOptions& options, CommandOutput&) {
  // Checked before anything touches the disk: a classic file is made by the full-screen
  // program, and a name of another ending would not open as a map of this kind again.
  if (KindOfPath(options.File) != MapKind::Later)
    throw UsageError("new makes a map of the later game, whose file name ends in .db: '" +
                     options.File + "'");
  SqliteMapDatabase::Create(options.File, options.Sectors)->Close();
  return kExitAnswer;
}

}  // namespace

void AddNewCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<NewOptions>();
  CLI::App* command =
      AddCommand(app, context,
                 {"new", "Create an empty map of the later game",
                  "Creates FILE.db, an SQLite map of the later game with N sectors (0 to 65,535,\n"
                  "default 0); the universe grows to the largest sector the analysis or an import\n"
                  "meets. An existing file is refused and left as it was.\n\n"
                  "Example:\n  quarnel new alpha.db --sectors 5000"},
                 options, RunNew);
  command->add_option("FILE", options->File, "The new map's file, ending in .db")
      ->required()
      ->type_name("FILE.db");
  command->add_option("--sectors", options->Sectors, "The universe's sectors (default 0)")
      ->type_name("N")
      ->check(NumberIn(0, sqlite_map::kMaxSectors));
}

}  // namespace quarnel
