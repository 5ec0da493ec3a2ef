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
class Validator;
}  // namespace CLI

namespace quarnel {

// Exit statuses of the commands. A run-time error N ends with status N, and a signal
// with 128 + its number; ExitStatusOf is the one place that maps failures to them.
inline constexpr int kExitAnswer = 0;
inline constexpr int kExitNoAnswer = 1;  // no path, nothing near, a refused output
inline constexpr int kExitUsage = 64;    // as EX_USAGE of sysexits.h

// What the user typed is wrong: one line on standard error with a hint to the command's
// --help, status kExitUsage.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The command cannot answer (an output it may not write): one line, status kExitNoAnswer.
class NoAnswer : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What every command shares: the global options and the command that was chosen.
struct CommandContext {
  std::optional<std::string> Database;  // --db, or QUARNEL_DB when it is missing
  bool Json = false;                    // --json given before the command
  // Set by the chosen subcommand's callback; returns the exit status.
  std::function<int()> Run;
};

// A whole number from `least` to `most`, said to be "not a number" when it is none.
CLI::Validator NumberIn(int least, int most);

// Each group of commands adds its subcommands to the app. A subcommand's callback
// stores the work in context.Run; nothing runs during parsing.
void AddMapQueryCommands(CLI::App& app, CommandContext& context);
void AddExchangeCommands(CLI::App& app, CommandContext& context);

// The exit status for the failure being handled (called inside a catch block), its
// message written to standard error; `command` is the command chosen, if any.
int ExitStatusOf(std::exception_ptr failure, const std::string& command);

// Parses argv (argv[0] is the program) and runs the command; returns the exit status.
int RunCommandLine(int argc, char** argv);

}  // namespace quarnel
