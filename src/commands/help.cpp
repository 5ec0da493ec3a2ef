// `quarnel help [COMMAND]`: the same as `quarnel [COMMAND] --help`.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "commands/command_line.h"
#include "commands/commands.h"

namespace quarnel {

namespace {

struct HelpOptions {
  std::string Topic;
  const CLI::App* App = nullptr;  // the program, whose help is shown
};

int RunHelp(const CommandContext& /*context*/, const HelpOptions& options, CommandOutput& out) {
  const CLI::App& app = *options.App;
  if (options.Topic.empty()) {
    out.Write(app.help());
    return kExitAnswer;
  }
  const CLI::App* subject = nullptr;
  try {
    subject = app.get_subcommand(options.Topic);
  } catch (const CLI::OptionNotFound&) {
    throw UsageError(UnplacedWord(app, nullptr, options.Topic) + " (see 'quarnel --help')");
  }
  out.Write(subject->help(app.get_name()));
  return kExitAnswer;
}

}  // namespace

void AddHelpCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<HelpOptions>();
  options->App = &app;
  CLI::App* command = AddCommand(
      app, context, {"help", "Show the help of the program or of a command", ""}, options, RunHelp);
  command->add_option("COMMAND", options->Topic, "The command to explain");
}

}  // namespace quarnel
