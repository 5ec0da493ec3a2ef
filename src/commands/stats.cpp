// `quarnel stats`: the figures of the summary panel.
#include <memory>

#include "commands/command.h"
#include "commands/commands.h"
#include "commands/query_text.h"
#include "commands/watch_answer.h"

namespace quarnel {

namespace {

struct StatsOptions {
  bool Json = false;
  bool Watch = false;
};

int AnswerStats(const CommandContext& context, const StatsOptions& options, CommandOutput& out) {
  const DatabaseStats stats = SummaryStatsOf(OpenChosenMap(context, DatabaseAccess::Read)->Stats());
  if (options.Json)
    out.WriteJson(StatsJson(stats));
  else
    out.Write(StatsText(stats));
  return kExitAnswer;
}

int RunStats(const CommandContext& context, const StatsOptions& options, CommandOutput& out) {
  if (!options.Watch) return AnswerStats(context, options, out);
  return WatchAnswer(context, out,
                     [&](CommandOutput& answer) { return AnswerStats(context, options, answer); });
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
       "With --watch the figures are shown again whenever the database changes.\n\n"
       "Example:\n  quarnel --db ALPHA stats"},
      options, RunStats);
  AddJsonFlag(command, options->Json);
  AddWatchFlag(command, options->Watch);
}

}  // namespace quarnel
