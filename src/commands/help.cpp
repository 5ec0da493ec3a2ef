// `quarnel help [COMMAND]`: the same as `quarnel [COMMAND] --help`.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "commands/command_line.h"
#include "commands/commands.h"

namespace quarnel {

void AddHelpCommand(CLI::App& app, CommandContext& context) {
  auto topic = std::make_shared<std::string>();
  CLI::App* command =
      AddCommandTo(app, {"help", "Show the help of the program or of a command", ""});
  command->add_option("COMMAND", *topic, "The command to explain");
  SetCommandRun(*command, [&app, &context, topic] {
    context.Run = [&app, topic](CommandOutput& out) {
      if (topic->empty()) {
        out.Write(app.help());
        return kExitAnswer;
      }
      CLI::App* subject = nullptr;
      try {
        subject = app.get_subcommand(*topic);
      } catch (const CLI::OptionNotFound&) {
        throw UsageError(UnplacedWord(app, nullptr, *topic) + " (see 'quarnel --help')");
      }
      out.Write(subject->help(app.get_name()));
      return kExitAnswer;
    };
  });
}

}  // namespace quarnel
