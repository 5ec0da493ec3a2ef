// What every command is made of: the global options and the chosen command's work
// (CommandContext), the failures that say how a command ends, and the one way a command is
// added to the program (AddCommand): its name, one-line description and help footer, its
// options, and the run function that answers into the output it is given.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "commands/command_output.h"
#include "database/map_database.h"
#include "database/sector_record.h"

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
  // Set by the chosen subcommand's callback; answers into the output, returns the status.
  std::function<int(CommandOutput&)> Run;
};

// A command's name, its line in the list of commands and the end of its --help.
struct CommandInfo {
  const char* Name;
  const char* Description;
  std::string Footer;
};

// AddCommand's two halves that need CLI11 (kept out of this header): the subcommand, and
// the callback it runs when chosen.
CLI::App* AddCommandTo(CLI::App& app, const CommandInfo& info);
void SetCommandRun(CLI::App& command, std::function<void()> chosen);

// The one way a command joins the program: adds the subcommand; once parsing is over and
// it was chosen, `run` answers with the options as parsed. Options with a Json member take
// the global --json as their own.
template <class Options>
CLI::App* AddCommand(CLI::App& app, CommandContext& context, const CommandInfo& info,
                     std::shared_ptr<Options> options,
                     int (*run)(const CommandContext&, const Options&, CommandOutput&)) {
  CLI::App* command = AddCommandTo(app, info);
  SetCommandRun(*command, [&context, options, run] {
    context.Run = [&context, options, run](CommandOutput& out) {
      if constexpr (requires { options->Json; }) options->Json = options->Json || context.Json;
      return run(context, *options, out);
    };
  });
  return command;
}

// Adds the --json flag of a command that can answer in JSON.
void AddJsonFlag(CLI::App* command, bool& json,
                 const char* help = "Write the answer as one JSON document");

// A whole number from `least` to `most`, said to be "not a number" when it is none.
CLI::Validator NumberIn(int least, int most);
// A sector number as the command line takes it: digits only ("not a number" else), shown
// in the help with the classic file's range; the range itself is the open database's, see
// CheckInRange.
CLI::Validator SectorNumber();

// A number given for `what` (the option or argument as its usage names it) outside `least`
// to `most`: a UsageError with the message the command line gives.
void CheckInRange(const char* what, int value, int least, int most);

// The database --db (or QUARNEL_DB) chooses, opened for `access` under its lock; a lock
// another program keeps is run-time error 33.
std::unique_ptr<MapDatabase> OpenChosenMap(const CommandContext& context, DatabaseAccess access);

}  // namespace quarnel
