#include <CLI/CLI.hpp>

#include "commands/command_line.h"

namespace quarnel {

// Not built yet: registers no subcommand.
void AddExchangeCommands(CLI::App& /*app*/, CommandContext& /*context*/) {}

}  // namespace quarnel
