/*
 * Builds a completion script from the CLI11 definitions as they stand when the command runs.
 * CompletionScript copies the program's options, and every command's names, description and
 * options, into plain structs, then hands both to the writer for the shell asked for. The
 * completion command holds a pointer to the whole app and reads it at run time, so commands
 * registered after it are offered too.
 */
#include "commands/completion.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <vector>

#include "commands/command.h"
#include "commands/commands.h"

namespace quarnel {

namespace {

// A name added here passes the check in AddCompletionCommand, so it also needs a branch in
// CompletionScript; without one the command would print an empty script.
constexpr const char* kShells[] = {"bash", "zsh", "fish"};

struct OptionWords {
  std::vector<std::string> Names;  // --long and -s
  bool TakesValue = false;
  std::string Description;
};

struct CommandWords {
  std::vector<std::string> Names;  // the name, then its aliases
  std::string Description;
  std::vector<OptionWords> Options;
};

std::vector<OptionWords> OptionsOf(const CLI::App& app) {
  std::vector<OptionWords> options;
  for (const CLI::Option* option : app.get_options()) {
    // An option that has a positional name is left out entirely, since the scripts complete dashed
    // names.
    if (option->get_positional()) continue;
    OptionWords words;
    for (const std::string& name : option->get_lnames()) words.Names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) words.Names.push_back("-" + name);
    // A flag expects no values, so its maximum is 0; an option whose value may be omitted still
    // counts as taking one.
    words.TakesValue = option->get_expected_max() > 0;
    words.Description = option->get_description();
    options.push_back(std::move(words));
  }
  return options;
}

std::vector<CommandWords> CommandsOf(const CLI::App& app) {
  std::vector<CommandWords> commands;
  // With a filter CLI11 goes through the defined subcommands; without one it returns those parsed
  // from this command line, which would leave out the rest.
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    CommandWords words;
    words.Names.push_back(command->get_name());
    for (const std::string& alias : command->get_aliases()) words.Names.push_back(alias);
    words.Description = command->get_description();
    words.Options = OptionsOf(*command);
    commands.push_back(std::move(words));
  }
  return commands;
}

std::string Joined(const std::vector<std::string>& words, const char* between) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += between;
    text += word;
  }
  return text;
}

// Flattens long and short names into one list. The bash and zsh writers ask for the valued ones
// alone, because their loops must step over the value to find the command.
std::vector<std::string> NamesOf(const std::vector<OptionWords>& options, bool with_values_only) {
  std::vector<std::string> names;
  for (const OptionWords& option : options)
    if (!with_values_only || option.TakesValue)
      names.insert(names.end(), option.Names.begin(), option.Names.end());
  return names;
}

// Descriptions go into single-quoted shell words.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    // A single quote cannot be escaped inside single quotes in bash or zsh, so the word is closed,
    // an escaped quote added and the word reopened: it's becomes 'it'\''s'. Newlines are dropped
    // to keep each entry on one line.
    if (c == '\'')
      out += "'\\''";
    else if (c != '\n')
      out += c;
  }
  return out + "'";
}

// The script finds the command among the words before the cursor, then offers words to match. For
// `quarnel --db ALPHA map --s` the loop steps over --db and ALPHA, stops at map, and compgen
// narrows that command's options to --size.
std::string BashScript(const std::vector<OptionWords>& global,
                       const std::vector<CommandWords>& commands) {
  std::vector<std::string> command_names;
  for (const CommandWords& command : commands) command_names.push_back(command.Names.front());
  std::string script =
      "# bash completion for quarnel, made by 'quarnel completion bash'\n"
      "_quarnel() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} cmd= i\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    case ${COMP_WORDS[i]} in\n";
  const std::vector<std::string> valued = NamesOf(global, true);
  // Without valued options the arm would have an empty pattern, a syntax error, so it is left out.
  if (!valued.empty()) script += "      " + Joined(valued, "|") + ") ((i++)) ;;\n";
  script +=
      "      -*) ;;\n"
      "      *) cmd=${COMP_WORDS[i]}; break ;;\n"
      "    esac\n"
      "  done\n"
      "  local words\n"
      "  case $cmd in\n"
      "    '') words='" +
      Joined(command_names, " ") + "' ;;\n";
  for (const CommandWords& command : commands)
    script += "    " + Joined(command.Names, "|") + ") words='" +
              Joined(NamesOf(command.Options, false), " ") + "' ;;\n";
  // After a command, a word without a dash leaves COMPREPLY empty, and `-o default` then falls
  // back to file names.
  script +=
      "  esac\n"
      "  if [[ $cur == -* || -z $cmd ]]; then\n"
      "    [[ $cur == -* ]] && words+=' " +
      Joined(NamesOf(global, false), " ") +
      "'\n"
      "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
      "  fi\n"
      "}\n"
      "complete -o default -F _quarnel quarnel\n";
  return script;
}

std::string ZshScript(const std::vector<OptionWords>& global,
                      const std::vector<CommandWords>& commands) {
  // zsh counts words from 1 and the program is word 1, so the search for the command begins at 2.
  std::string script =
      "#compdef quarnel\n"
      "# zsh completion for quarnel, made by 'quarnel completion zsh'\n"
      "_quarnel() {\n"
      "  local cmd i\n"
      "  for ((i = 2; i < CURRENT; i++)); do\n"
      "    case ${words[i]} in\n";
  const std::vector<std::string> valued = NamesOf(global, true);
  if (!valued.empty()) script += "      " + Joined(valued, "|") + ") ((i++)) ;;\n";
  script +=
      "      -*) ;;\n"
      "      *) cmd=${words[i]}; break ;;\n"
      "    esac\n"
      "  done\n"
      "  if [[ -z $cmd ]]; then\n"
      "    if [[ $PREFIX == -* ]]; then compadd -- " +
      Joined(NamesOf(global, false), " ") +
      "; return; fi\n"
      "    local -a commands\n"
      "    commands=(\n";
  // _describe takes the text before the colon as the word and the rest as its description. Aliases
  // get entries of their own here, while bash suggests the first name alone.
  for (const CommandWords& command : commands)
    for (const std::string& name : command.Names)
      script += "      " + Quoted(name + ":" + command.Description) + "\n";
  script +=
      "    )\n"
      "    _describe command commands\n"
      "    return\n"
      "  fi\n"
      "  [[ $PREFIX == -* ]] || { _files; return; }\n"
      "  case $cmd in\n";
  for (const CommandWords& command : commands)
    script += "    " + Joined(command.Names, "|") + ") compadd -- " +
              Joined(NamesOf(command.Options, false), " ") + " " +
              Joined(NamesOf(global, false), " ") + " ;;\n";
  script +=
      "  esac\n"
      "}\n"
      "compdef _quarnel quarnel\n";
  return script;
}

// One `complete` line of fish for an option, offered where `condition` holds.
std::string FishOption(const OptionWords& option, const std::string& condition) {
  std::string line = "complete -c quarnel -n " + Quoted(condition);
  // fish wants names without their dashes: --output becomes `-l output` and -o becomes `-s o`.
  for (const std::string& name : option.Names)
    line += name.starts_with("--") ? " -l " + name.substr(2) : " -s " + name.substr(1);
  if (option.TakesValue) line += " -r";
  return line + " -d " + Quoted(option.Description) + "\n";
}

std::string FishScript(const std::vector<OptionWords>& global,
                       const std::vector<CommandWords>& commands) {
  std::vector<std::string> all_names;
  for (const CommandWords& command : commands)
    all_names.insert(all_names.end(), command.Names.begin(), command.Names.end());
  // The bare -f turns file names off for the whole program; the -F line written for each command
  // below turns them on again once that command is present.
  std::string script =
      "# fish completion for quarnel, made by 'quarnel completion fish'\n"
      "complete -c quarnel -f\n";
  // Aliases belong in this list although they are not suggested: after an alias, command names
  // must stop being offered.
  const std::string no_command = "not __fish_seen_subcommand_from " + Joined(all_names, " ");
  for (const CommandWords& command : commands)
    script += "complete -c quarnel -n " + Quoted(no_command) + " -a " + command.Names.front() +
              " -d " + Quoted(command.Description) + "\n";
  // The condition `true` succeeds everywhere, so global options are offered before and after a
  // command.
  for (const OptionWords& option : global) script += FishOption(option, "true");
  for (const CommandWords& command : commands) {
    const std::string seen = "__fish_seen_subcommand_from " + Joined(command.Names, " ");
    for (const OptionWords& option : command.Options) script += FishOption(option, seen);
    script += "complete -c quarnel -n " + Quoted(seen) + " -F\n";
  }
  return script;
}

}  // namespace

std::string CompletionScript(const CLI::App& app, std::string_view shell) {
  const std::vector<OptionWords> global = OptionsOf(app);
  const std::vector<CommandWords> commands = CommandsOf(app);
  if (shell == "bash") return BashScript(global, commands);
  if (shell == "zsh") return ZshScript(global, commands);
  if (shell == "fish") return FishScript(global, commands);
  return "";
}

namespace {

struct CompletionOptions {
  std::string Shell;
  // The script is made from the whole program's definitions, not the command's alone.
  const CLI::App* App = nullptr;
};

int RunCompletion(const CommandContext& /*context*/, const CompletionOptions& options,
                  CommandOutput& out) {
  out.Write(CompletionScript(*options.App, options.Shell));
  return kExitAnswer;
}

}  // namespace

void AddCompletionCommand(CLI::App& app, CommandContext& context) {
  // CLI11 writes Shell through a reference while parsing, after this function has returned, so the
  // options live on the heap.
  auto options = std::make_shared<CompletionOptions>();
  options->App = &app;
  CLI::App* command =
      AddCommand(app, context,
                 {"completion", "Print the shell completion script for bash, zsh or fish",
                  "Examples:\n  source <(quarnel completion bash)\n"
                  "  quarnel completion fish > ~/.config/fish/completions/quarnel.fish"},
                 options, RunCompletion);
  command->add_option("SHELL", options->Shell, "bash, zsh or fish")
      ->required()
      ->check(CLI::IsMember(std::vector<std::string>(std::begin(kShells), std::end(kShells))));
}

}  // namespace quarnel
