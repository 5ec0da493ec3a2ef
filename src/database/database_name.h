// What a database may be called: one rule for the names typed in the program, the names
// read from a catalogue and the names given to the command-line tools. A database's file
// is its name without trailing spaces and ".DAT", in the current directory, so "." and
// ".." name plain files here too.
#pragma once

#include <string>
#include <string_view>

namespace quarnel {

enum class NameProblem {
  None,
  Blank,            // nothing but spaces: no name at all
  LeavesDirectory,  // a "/" (a file elsewhere) or a NUL byte (a file's name cut short)
};

NameProblem CheckDatabaseName(std::string_view name);

// A name the program takes from the player: one without any problem.
bool IsUsableDatabaseName(std::string_view name);

// A name as the catalogue compares names: trailing spaces dropped and the letters a to z in
// capitals, as the program stores the names it is given.
std::string CatalogueName(std::string_view name);

}  // namespace quarnel
