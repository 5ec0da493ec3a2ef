// Whole files: new files written whole under a temporary and given their name only when
// complete, so that a kill on the way leaves no short file; files read as a stream of
// pieces, for the commands that exchange maps (no line rules, no length limit: the caller
// parses the bytes, holding no more of them than it needs); and bytes handed to standard
// output with the failure of a full disk or a closed pipe reported.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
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
// Every byte of the regular file `name` at once, for small files (a page, a cache); refused
// and reported as ReadFileInPieces does.
std::string ReadWholeFile(const std::string& name);

// How a new file is written before it takes its name: unnamed (O_TMPFILE, linked in
// when whole) where the file system has such files, else always under a temporary name.
enum class TemporaryKind { Unnamed, Named };

// Creates `name` holding exactly `bytes`. The file only ever appears whole: it is written
// as a temporary, locked exclusively, and given its name at the end, so a kill on the way
// leaves no short file. An unnamed temporary leaves nothing at all; a named one
// (`TemporaryName`) is removed by the next write of `name`. A file that already has the
// name is left alone: false then, and nothing is written.
bool CreateFileWhole(const std::string& name, std::span<const std::uint8_t> bytes,
                     TemporaryKind kind = TemporaryKind::Unnamed);

// The permission bits and owner that a file written in place of another keeps.
struct FileOwnership {
  unsigned Mode = 0;  // the permission bits (07777)
  unsigned Owner = 0, Group = 0;
};

// The same, replacing a file of that name: the temporary (unnamed, locked before it has a
// name) takes a name of its own and is renamed over `name` while still locked, so no other
// run's cleaning can take it. With `keep`, the new file has those bits and (where the user
// may give it) that owner; without, the mode a new file gets.
void WriteFileAtomically(const std::string& name, std::span<const std::uint8_t> bytes,
                         const std::optional<FileOwnership>& keep = std::nullopt);

// True when `file` (a name in the directory of `name`) is a temporary of `name`: `name`
// (its first 236 bytes when longer, so the temporary's name still fits), ".quarnel-tmp."
// and six characters.
bool IsTemporaryName(const std::string& name, const std::string& file);

}  // namespace quarnel
