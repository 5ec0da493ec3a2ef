// Guards for the files the program creates whole (the catalogue, a new database file).
#pragma once

#include <string>

namespace quarnel {

// A file the program is about to create whole may already lie there without write
// permission. This opens `name` for reading and writing first: a missing file is fine, an
// unwritable one ends the program with its run-time error before anything is shown or
// written, as creating it in place would.
void CheckReplaceable(const std::string& name);

}  // namespace quarnel
