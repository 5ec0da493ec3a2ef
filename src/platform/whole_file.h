// Files read as a stream of pieces, for the commands that exchange maps (no line rules, no
// length limit: the caller parses the bytes, holding no more of them than it needs), and
// bytes handed to standard output with the failure of a full disk or a closed pipe
// reported.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quarnel {

using TakePiece = std::function<void(std::string_view piece)>;

// Every byte of the regular file `name`, handed to `take` a piece at a time. The file is
// opened without waiting, and anything but a regular file (a FIFO, a device, a directory)
// is refused as a capture log is: run-time error 5. A file that cannot be opened or read
// throws RuntimeError.
void ReadFileInPieces(const std::string& name, const TakePiece& take);
// The same for standard input, whatever it is (a pipe, a terminal, a file); "standard
// input" is the name in an error.
void ReadStandardInputInPieces(const TakePiece& take);

// Writes the bytes to standard output and flushes them; a failed write throws
// RuntimeError (disk write error, "standard output").
void WriteStandardOutput(std::string_view bytes);

}  // namespace quarnel
