// `quarnel COMMAND ...`: the map put to use from the shell and from scripts, over the same
// files as the full-screen program, without a terminal. main() hands any command line
// with arguments here.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace CLI {
class App;
}

namespace quarnel {

// What the user typed is wrong: exit status 2, one line on standard error and a hint to
// --help.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Exit statuses of the commands; a file error exits with its run-time error number.
inline constexpr int kExitAnswer = 0;
inline constexpr int kExitNoAnswer = 1;
inline constexpr int kExitUsage = 2;

// What every command shares: the --db choice and the command that was chosen.
struct CommandContext {
  std::optional<std::string> Database;  // --db, or QUARNEL_DB when it is missing
  // Set by the chosen subcommand's callback; returns the exit status.
  std::function<int()> Run;
};

// Each group of commands adds its subcommands to the app. A subcommand's callback
// stores the work in context.Run; nothing runs during parsing.
void AddMapQueryCommands(CLI::App& app, CommandContext& context);
void AddExchangeCommands(CLI::App& app, CommandContext& context);

// Parses argv (argv[0] is the program) and runs the command; returns the exit status.
int RunCommandLine(int argc, char** argv);

}  // namespace quarnel
