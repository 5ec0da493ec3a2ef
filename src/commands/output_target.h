// Where the commands that write a file (export, map) put it: `-o FILE`, or standard output
// for `-o -` and without -o. The one place that decides whether a file may be written at
// all: a Quarnel database or catalogue is never replaced by an answer unless --force says
// so, whatever name leads to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace quarnel {

class CommandOutput;

struct OutputChoice {
  std::optional<std::string> File;  // "-" and none are standard output
  bool Force = false;
};

// Adds -o/--output FILE and --force to the command; `what` says what is written.
void AddOutputOptions(CLI::App& command, OutputChoice& choice, const std::string& what);

bool IsStandardOutput(const OutputChoice& choice);

// Why `file` may not take an answer without --force, or nothing when it may: the database
// being read (`database`, the same file whatever its name), a database of the catalogue,
// the catalogue (MapRef.Dat), or a regular file of exactly a database's size.
std::optional<std::string> ProtectedFileReason(const std::string& file,
                                               const std::string& database);

// Writes the answer where the choice says: the command's output, or a file through
// WriteOutputFile. A file that may not take it ends the command with no answer (status 1),
// nothing written.
void WriteAnswer(CommandOutput& out, const OutputChoice& choice, const std::string& database,
                 std::string_view bytes);

}  // namespace quarnel
