// Every command of `quarnel COMMAND`, one registration function each, defined in the
// command's own file (src/commands/NAME.cpp). command_line.cpp lists them in the order the
// help shows them, and builds only those a command line needs.
#pragma once

namespace CLI {
class App;
}

namespace quarnel {

struct CommandContext;

void AddCatalogueCommand(CLI::App& app, CommandContext& context);
void AddNewCommand(CLI::App& app, CommandContext& context);
void AddStatsCommand(CLI::App& app, CommandContext& context);
void AddAnalyseCommand(CLI::App& app, CommandContext& context);  // log_analysis.cpp
void AddFollowCommand(CLI::App& app, CommandContext& context);
void AddSectorsCommand(CLI::App& app, CommandContext& context);
void AddSectorCommand(CLI::App& app, CommandContext& context);
void AddPathCommand(CLI::App& app, CommandContext& context);
void AddNearestCommand(CLI::App& app, CommandContext& context);
void AddPairsCommand(CLI::App& app, CommandContext& context);
void AddDeadEndsCommand(CLI::App& app, CommandContext& context);
void AddExportCommand(CLI::App& app, CommandContext& context);
void AddImportCommand(CLI::App& app, CommandContext& context);
void AddMapCommand(CLI::App& app, CommandContext& context);
void AddServeCommand(CLI::App& app, CommandContext& context);
void AddHelpCommand(CLI::App& app, CommandContext& context);
void AddCompletionCommand(CLI::App& app, CommandContext& context);

}  // namespace quarnel
