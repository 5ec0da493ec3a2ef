// Whole files at once, for the commands that exchange maps: a file read into memory in
// one piece (no line rules, no length limit: the caller parses the bytes), and bytes
// handed to standard output with the failure of a full disk or a closed pipe reported.
#pragma once

#include <string>
#include <string_view>

namespace quarnel {

// Every byte of the file. A file that cannot be opened or read throws RuntimeError.
std::string ReadWholeFile(const std::string& name);

// Writes the bytes to standard output and flushes them; a failed write throws
// RuntimeError (disk write error, "standard output").
void WriteStandardOutput(std::string_view bytes);

}  // namespace quarnel
