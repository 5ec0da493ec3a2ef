// Guards for the files the program creates whole (the catalogue, a new database file).
#pragma once

#include <string>

namespace quarnel {

// A new file is written beside `name` and renamed into place, which would silently replace
// a file the user may not write. This opens `name` for reading and writing first: a missing
// file is fine, an unwritable one ends the program with its run-time error, as creating it
// in place would.
void CheckReplaceable(const std::string& name);

// A database name the program can use as a file in the current directory: not empty after
// trailing spaces are removed, and no "/" (".DAT" is appended, so "." and ".." name plain
// files here too).
bool IsUsableDatabaseName(const std::string& name);

}  // namespace quarnel
