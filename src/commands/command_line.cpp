#include "commands/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "commands/command_json.h"
#include "commands/command_output.h"
#include "commands/commands.h"
#include "database/map_choice.h"
#include "platform/memory.h"
#include "platform/runtime_error.h"
#include "platform/version.h"

namespace quarnel {

namespace {

constexpr const char* kDescription =
    "Quarnel keeps a sector map of a Trade Wars game, read from capture logs, in the\n"
    "current directory. Without a command it starts the full-screen program; the\n"
    "commands below answer questions about the map for people and scripts.";

// The edits that turn one word into the other (letters put in, left out or changed).
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// "; did you mean 'x'?" for the nearest of the names when it is near enough to be a typo.
std::string Suggestion(std::string_view typed, const std::vector<std::string>& names) {
  const std::string* best = nullptr;
  std::size_t best_distance = 0;
  for (const std::string& name : names) {
    const std::size_t distance =
        name.starts_with(typed) && typed.size() >= 2 ? 1 : EditDistance(typed, name);
    if (best == nullptr || distance < best_distance) {
      best = &name;
      best_distance = distance;
    }
  }
  const std::size_t near = std::max<std::size_t>(2, typed.size() / 3);
  if (best == nullptr || best_distance > near) return "";
  return "; did you mean '" + *best + "'?";
}

std::vector<std::string> CommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    names.push_back(command->get_name());
    for (const std::string& alias : command->get_aliases()) names.push_back(alias);
  }
  return names;
}

// The long and short option names a command takes, the global ones with them.
std::vector<std::string> OptionNames(const CLI::App& app, const CLI::App* command) {
  std::vector<std::string> names;
  for (const CLI::App* owner : {&app, command}) {
    if (owner == nullptr) continue;
    for (const CLI::Option* option : owner->get_options()) {
      for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
      for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
  }
  return names;
}

void WriteUsageFailure(const std::string& message, const std::string& command) {
  WriteNote(message);
  const std::string help = command.empty() ? "quarnel --help" : "quarnel " + command + " --help";
  std::fprintf(stderr, "Try '%s' for more information.\n", help.c_str());
}

// The one command chosen on the command line, or none.
CLI::App* ChosenCommand(CLI::App& app) {
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  return chosen.empty() ? nullptr : chosen.front();
}

std::string CommandName(const CLI::App* command) {
  return command == nullptr ? "" : command->get_name();
}

using AddCommandFunction = void (*)(CLI::App&, CommandContext&);

struct CommandEntry {
  std::string_view Name;
  std::string_view Alias;  // empty for none
  AddCommandFunction Add;
  // Reads the other commands (the help, the completion scripts), so they are built with it.
  bool NeedsAll = false;
};

// Every command, in the order the help lists them.
constexpr CommandEntry kCommands[] = {
    {"catalogue", "", AddCatalogueCommand},
    {"new", "", AddNewCommand},
    {"stats", "", AddStatsCommand},
    {"analyse", "analyze", AddAnalyseCommand},
    {"follow", "", AddFollowCommand},
    {"sectors", "", AddSectorsCommand},
    {"sector", "", AddSectorCommand},
    {"path", "", AddPathCommand},
    {"nearest", "", AddNearestCommand},
    {"pairs", "", AddPairsCommand},
    {"deadends", "", AddDeadEndsCommand},
    {"export", "", AddExportCommand},
    {"import", "", AddImportCommand},
    {"map", "", AddMapCommand},
    {"serve", "", AddServeCommand},
    {"help", "", AddHelpCommand, true},
    {"completion", "", AddCompletionCommand, true},
};

void AddListedCommand(CLI::App& app, CommandContext& context, const CommandEntry& entry) {
  entry.Add(app, context);
  if (!entry.Alias.empty())
    app.get_subcommand(std::string(entry.Name))->alias(std::string(entry.Alias));
}

// The commands a command line needs built. Building every command's options is most of
// what a short answer costs, so a line that names a command builds only that one; the
// program's own help, the help and completion commands and a word that names no command
// (whose message suggests the nearest name) get them all; a line with no command word and
// no help (--version, or an error) gets none. The command word is the first that is not
// an option, nor the value of --db.
std::span<const CommandEntry> CommandsFor(int argc, char** argv) {
  const std::span<const CommandEntry> all(kCommands);
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--db") {
      ++i;
    } else if (word == "--" || word == "--help" || word == "-h") {
      return all;
    } else if (!word.starts_with("-")) {
      for (const CommandEntry& entry : all)
        if (entry.Name == word || (!entry.Alias.empty() && entry.Alias == word))
          return entry.NeedsAll ? all : std::span(&entry, 1);
      return all;
    }
  }
  return {};
}

}  // namespace

// A word CLI11 could not place: an option the command (or the program) does not have, or
// a word where the command belongs.
std::string UnplacedWord(const CLI::App& app, const CLI::App* command, const std::string& word) {
  if (word.starts_with("-")) {
    const std::string option = word.substr(0, word.find('='));
    std::string message = "unknown option '" + option + "'";
    if (command != nullptr) message += " for '" + command->get_name() + "'";
    return message + Suggestion(option, OptionNames(app, command));
  }
  if (command != nullptr) return "unexpected argument '" + word + "'";
  return "unknown command '" + word + "'" + Suggestion(word, CommandNames(app));
}

int ExitStatusOf(std::exception_ptr failure, const std::string& command, CommandOutput& out) {
  // What was answered before the failure (the totals of the logs merged) goes out first.
  try {
    out.Finish();
  } catch (const RuntimeError&) {
  }
  try {
    std::rethrow_exception(failure);
  } catch (const UsageError& e) {
    WriteUsageFailure(e.what(), command);
    return kExitUsage;
  } catch (const CLI::ParseError& e) {
    WriteUsageFailure(e.what(), command);
    return kExitUsage;
  } catch (const MapChoiceError& e) {
    WriteUsageFailure(e.what(), command);
    return kExitUsage;
  } catch (const NoAnswer& e) {
    WriteNote(e.what());
    return kExitNoAnswer;
  } catch (const RuntimeError& e) {
    WriteNote(e.Report());
    return e.code();
  } catch (const std::bad_alloc&) {
    // As the full-screen program answers a failure it has no number for: one line, status 1.
    WriteNote(kOutOfMemoryText);
    return 1;
  } catch (const std::exception& e) {
    WriteNote(e.what());
    return 1;
  }
}

int RunCommandLine(int argc, char** argv) {
  StandardOutput out;
  return RunCommandLine(argc, argv, out);
}

int RunCommandLine(int argc, char** argv, CommandOutput& out) {
  CLI::App app{kDescription, "quarnel"};
  app.require_subcommand(0, 1);
  // Global options may also follow the command: quarnel path 1 2000 --db ALPHA.
  app.fallthrough();
  app.set_version_flag("--version", std::string(kVersionText));

  CommandContext context;
  app.add_option("--db", context.Database,
                 "The database: a name from the catalogue MapRef.Dat, or a database file "
                 "(a path holding \"/\" or ending in .DAT)")
      ->envname("QUARNEL_DB");
  app.add_flag("--json", context.Json, "Write the answer as one JSON document");

  for (const CommandEntry& entry : CommandsFor(argc, argv)) AddListedCommand(app, context, entry);
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
    command->group("Commands");
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  // Set after the commands, which would otherwise take it over as their own.
  app.footer(
      "Run 'quarnel COMMAND --help' (or 'quarnel help COMMAND') for what a command "
      "answers,\nwith an example.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ExtrasError&) {
    CLI::App* command = ChosenCommand(app);
    const std::vector<std::string> left = command != nullptr && !command->remaining().empty()
                                              ? command->remaining()
                                              : app.remaining();
    const std::string message = left.empty() ? std::string("unexpected arguments")
                                             : UnplacedWord(app, command, left.front());
    return ExitStatusOf(std::make_exception_ptr(UsageError(message)), CommandName(command), out);
  } catch (const CLI::ParseError&) {
    return ExitStatusOf(std::current_exception(), CommandName(ChosenCommand(app)), out);
  }
  const std::string command = CommandName(ChosenCommand(app));
  try {
    const JsonArena arena;
    if (!context.Run) throw UsageError("no command given");
    const int status = context.Run(out);
    // The answer has been written; one that did not reach its file is no answer.
    out.Finish();
    return status;
  } catch (...) {
    return ExitStatusOf(std::current_exception(), command, out);
  }
}

}  // namespace quarnel
