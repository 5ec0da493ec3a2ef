#include "commands/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string_view>

#include "commands/command_json.h"
#include "commands/command_output.h"
#include "platform/runtime_error.h"

namespace quarnel {

namespace {

constexpr const char* kDescription =
    "Quarnel keeps a sector map of a Trade Wars game, read from capture logs, in the\n"
    "current directory. Without a command it starts the full-screen program; the\n"
    "commands below answer questions about the map for people and scripts.";

// The message quotes what was typed, which may hold control bytes: they are shown, not sent.
int UsageFailure(const std::string& message) {
  std::fprintf(stderr, "quarnel: %s\nTry 'quarnel --help' for more information.\n",
               PrintableName(message).c_str());
  return kExitUsage;
}

// The answer has been written; one that did not reach its file is no answer.
int Finished(int status) {
  if (FinishOutput()) return status;
  const RuntimeError error(kDiskWriteError, RuntimeErrorText(kDiskWriteError), "standard output");
  std::fprintf(stderr, "%s\n", error.Report().c_str());
  return error.code();
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  CLI::App app{kDescription, "quarnel"};
  app.require_subcommand(0, 1);
  // --db may also follow the command: quarnel path 1 2000 --db ALPHA.
  app.fallthrough();
  app.set_version_flag("--version", "Quarnel .o11");

  CommandContext context;
  app.add_option("--db", context.Database,
                 "The database: a name from the catalogue MapRef.Dat, or a database file "
                 "(a path holding \"/\" or ending in .DAT)")
      ->envname("QUARNEL_DB");

  AddMapQueryCommands(app, context);
  AddExchangeCommands(app, context);
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
    command->group("Commands");
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  // Set after the commands, which would otherwise take it over as their own.
  app.footer("Run 'quarnel COMMAND --help' for what a command answers, with an example.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ExtrasError& e) {
    // A word where the command belongs is a command the program does not have.
    if (app.get_subcommands().empty() && !app.remaining().empty())
      return UsageFailure("unknown command '" + app.remaining().front() + "'");
    return UsageFailure(e.what());
  } catch (const CLI::ParseError& e) {
    return UsageFailure(e.what());
  }
  try {
    const JsonArena arena;
    return Finished(context.Run ? context.Run() : UsageFailure("no command given"));
  } catch (const UsageError& e) {
    return UsageFailure(e.what());
  } catch (const RuntimeError& e) {
    // What was answered before the error (the totals of the logs merged) goes out first.
    FinishOutput();
    std::fprintf(stderr, "%s\n", e.Report().c_str());
    return e.code();
  } catch (const std::bad_alloc&) {
    // As the full-screen program answers a failure it has no number for: one line, status 1.
    FinishOutput();
    std::fputs("quarnel: memory ran out\n", stderr);
    return 1;
  } catch (const std::exception& e) {
    FinishOutput();
    std::fprintf(stderr, "quarnel: %s\n", e.what());
    return 1;
  }
}

}  // namespace quarnel
