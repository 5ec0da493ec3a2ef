#include "commands/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/runtime_error.h"

namespace quarnel {

namespace {

constexpr const char* kDescription =
    "Quarnel keeps a sector map of a Trade Wars game, read from capture logs, in the\n"
    "current directory. Without a command it starts the full-screen program; the\n"
    "commands below answer questions about the map for people and scripts.";

int UsageFailure(std::string_view message) {
  std::fprintf(stderr, "quarnel: %.*s\nTry 'quarnel --help' for more information.\n",
               static_cast<int>(message.size()), message.data());
  return kExitUsage;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  CLI::App app{kDescription, "quarnel"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "Quarnel .o11");

  CommandContext context;
  app.add_option("--db", context.Database,
                 "The database: a name from the catalogue MapRef.Dat, or a database file "
                 "(a path holding \"/\" or ending in .DAT)")
      ->envname("QUARNEL_DB");

  AddMapQueryCommands(app, context);
  AddExchangeCommands(app, context);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return UsageFailure(e.what());
  }
  try {
    return context.Run ? context.Run() : UsageFailure("no command given");
  } catch (const UsageError& e) {
    return UsageFailure(e.what());
  } catch (const RuntimeError& e) {
    std::fprintf(stderr, "%s\n", e.Report().c_str());
    return e.code();
  }
}

}  // namespace quarnel
