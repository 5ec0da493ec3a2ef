// `quarnel catalogue`: the databases of MapRef.Dat in the current directory.
#include <memory>
#include <vector>

#include "commands/command.h"
#include "commands/commands.h"
#include "commands/query_text.h"

namespace quarnel {

namespace {

struct CatalogueOptions {
  bool Json = false;
};

int RunCatalogue(const CommandContext& /*context*/, const CatalogueOptions& options,
                 CommandOutput& out) {
  const std::vector<CatalogueDatabase> catalogue = ListCatalogue();
  WriteListAnswer(out, options.Json, catalogue, CatalogueJson, CatalogueLine);
  return kExitAnswer;
}

}  // namespace

void AddCatalogueCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<CatalogueOptions>();
  CLI::App* command =
      AddCommand(app, context,
                 {"catalogue", "List the databases of the catalogue",
                  "One line per database of MapRef.Dat: slot, name, description, and the counts "
                  "of\nports of class 0 to 3 saved when the database was last left.\n\n"
                  "Example:\n  quarnel catalogue"},
                 options, RunCatalogue);
  AddJsonFlag(command, options->Json);
}

}  // namespace quarnel
