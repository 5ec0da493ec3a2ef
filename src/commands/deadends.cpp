// `quarnel deadends`: the complete sectors with one known warp out.
#include <memory>
#include <vector>

#include "commands/command.h"
#include "commands/commands.h"
#include "commands/query_text.h"
#include "map/known_graph.h"
#include "map/routes.h"

namespace quarnel {

namespace {

struct DeadEndsOptions {
  bool Json = false;
};

int RunDeadEnds(const CommandContext& context, const DeadEndsOptions& options, CommandOutput& out) {
  // The opened map is a temporary that ends with this statement; everything after it works from
  // the graph alone.
  const KnownGraph graph(OpenChosenMap(context, DatabaseAccess::Read)->ReadKnownWarps());
  const std::vector<DeadEnd> ends = DeadEnds(graph);
  WriteListAnswer(
      out, options.Json, ends,
      [](const DeadEnd& end) {
        // The two pairs make one JSON object: sector 12 with its warp to 7 gives "sector" 12 and
        // "warp" 7.
        return CommandJson{{"sector", end.Sector}, {"warp", end.Warp}};
      },
      DeadEndLine);
  return kExitAnswer;
}

}  // namespace

void AddDeadEndsCommand(CLI::App& app, CommandContext& context) {
  // Parsing fills these options after this function has returned, so they are shared with the
  // command and not kept on the stack. The same object must go to both AddCommand and AddJsonFlag,
  // or RunDeadEnds would not see the flag.
  auto options = std::make_shared<DeadEndsOptions>();
  CLI::App* command = AddCommand(app, context,
                                 {"deadends", "List the dead ends",
                                  "The complete sectors with exactly one known warp out: one "
                                  "line each, the sector\nand that warp.\n\n"
                                  "Example:\n  quarnel deadends"},
                                 options, RunDeadEnds);
  AddJsonFlag(command, options->Json);
}

}  // namespace quarnel
