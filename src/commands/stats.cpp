// `quarnel stats`: the figures of the summary panel.
#include <memory>

#include "commands/command.h"
#include "commands/commands.h"
#include "commands/query_text.h"

namespace quarnel {

namespace {

struct StatsOptions {
  bool Json = false;
};

int RunStats(const CommandContext& context, const StatsOptions& options, CommandOutput& out) {
  const DatabaseStats stats = SummaryStatsOf(OpenChosenMap(context, DatabaseAccess::Read)->Stats());
  if (options.Json)
    out.WriteJson(StatsJson(stats));
  else
    out.Write(StatsText(stats));
  return kExitAnswer;
}

}  // namespace

void AddStatsCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<StatsOptions>();
  CLI::App* command = AddCommand(
      app, context,
      {"stats", "Show the figures of the summary panel",
       "The ports of each class among the complete sectors, the sectors with their warps\n"
       "known, those seen without them, and both, with percentages of 4000, as the\n"
       "summary panel shows them.\n\n"
       "Example:\n  quarnel --db ALPHA stats"},
      options, RunStats);
  AddJsonFlag(command, options->Json);
}

}  // namespace quarnel
