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

// Opens the map, reads its figures once and writes them in a single form. Nothing outlives the
// call, so each repeat under --watch starts from a newly opened map.
int AnswerStats(const CommandContext& context, const StatsOptions& options, CommandOutput& out) {
  const std::unique_ptr<MapDatabase> map = OpenChosenMap(context, DatabaseAccess::Read);
  const MapStats figures = map->Stats();
  // Maps of the later game leave here with their own layout, so SummaryStatsOf below receives only
  // the figures of the other kinds.
  if (map->Kind() == MapKind::Later) {
    // The later game's universe has its own size and ten classes: no panel's figures.
    if (options.Json)
      out.WriteJson(MapStatsJson(figures));
    else
      out.Write(MapStatsText(figures));
    return kExitAnswer;
  }
  const DatabaseStats stats = SummaryStatsOf(figures);
  if (options.Json)
    out.WriteJson(StatsJson(stats));
  else
    out.Write(StatsText(stats));
  return kExitAnswer;
}

// Without --watch the answer is written once and its exit code returned. With it, WatchAnswer is
// given the same function as a callback, so both ways show the same figures; the callback writes
// to the output it is handed, not to `out`.
int RunStats(const CommandContext& context, const StatsOptions& options, CommandOutput& out) {
  if (!options.Watch) return AnswerStats(context, options, out);
  return WatchAnswer(context, out,
                     [&](CommandOutput& answer) { return AnswerStats(context, options, answer); });
}

}  // namespace

void AddStatsCommand(CLI::App& app, CommandContext& context) {
  // Shared ownership, because the flags bound below are written during parsing, after this
  // function has returned.
  auto options = std::make_shared<StatsOptions>();
  CLI::App* command = AddCommand(
      app, context,
      {"stats", "Show the figures of the summary panel",
       "The ports of each class among the complete sectors, the sectors with their warps\n"
       "known, those seen without them, and both, with percentages of 4000, as the\n"
       "summary panel shows them. For a map of the later game (.db): the universe's\n"
       "sectors, those complete, seen and unknown with percentages of the universe, and\n"
       "the ports of each class 0 to 9.\n\n"
       "With --watch the figures are shown again whenever the database changes.\n\n"
       "Example:\n  quarnel --db ALPHA stats"},
      options, RunStats);
  AddJsonFlag(command, options->Json);
  AddWatchFlag(command, options->Watch);
}

}  // namespace quarnel
