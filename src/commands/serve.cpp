// `quarnel serve`: the live map in a browser. The server is a program of its own
// (quarnel-serve), so that no other command pays for loading the HTTP library; this
// command hands the process over to it with the database and the port.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/commands.h"
#include "platform/other_program.h"
#include "platform/runtime_error.h"

namespace quarnel {

namespace {

constexpr const char* kServerProgram = "quarnel-serve";

struct ServeOptions {
  std::optional<int> Port;
};

int RunServe(const CommandContext& context, const ServeOptions& options, CommandOutput& out) {
  const std::string program = FindOtherProgram(kServerProgram);
  if (program.empty()) ThrowRuntimeError(kFileNotFound, kServerProgram);
  std::vector<std::string> args = {kServerProgram};
  if (context.Database) args.insert(args.end(), {"--db", *context.Database});
  if (options.Port) args.insert(args.end(), {"--port", std::to_string(*options.Port)});
  out.Finish();
  RunInstead(program, args);
}

}  // namespace

void AddServeCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<ServeOptions>();
  CLI::App* command = AddCommand(
      app, context,
      {"serve", "Show the live map in a browser",
       "Serves the map at http://127.0.0.1:PORT/ on this machine only, until interrupted;\n"
       "the first line names the address. The page follows the database as it changes.\n"
       "The server is the program quarnel-serve, found beside quarnel or on PATH.\n\n"
       "Example:\n  quarnel --db ALPHA serve --port 8400"},
      options, RunServe);
  command
      ->add_option("--port", options->Port,
                   "The port on 127.0.0.1 (8400 unless given; 0 for any free one)")
      ->check(NumberIn(0, 65535));
}

}  // namespace quarnel
