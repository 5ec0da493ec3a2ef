// `quarnel COMMAND ...`: the map put to use from the shell and from scripts, over the same
// files as the full-screen program, without a terminal. main() hands any command line
// with arguments here.
#pragma once

#include <exception>
#include <string>

#include "commands/command.h"

namespace quarnel {

// What to say of a word CLI11 could not place: an option the command (or the program, when
// `command` is null) does not have, or a word where a command belongs; with the nearest
// name when the word looks like a typo of it.
std::string UnplacedWord(const CLI::App& app, const CLI::App* command, const std::string& word);

// The exit status for the failure being handled (called inside a catch block), its
// message written to standard error after what `out` holds back; `command` is the command
// chosen, if any.
int ExitStatusOf(std::exception_ptr failure, const std::string& command, CommandOutput& out);

// Parses argv (argv[0] is the program) and runs the command, its answer into `out`;
// returns the exit status.
int RunCommandLine(int argc, char** argv, CommandOutput& out);
// The same into standard output.
int RunCommandLine(int argc, char** argv);

}  // namespace quarnel
