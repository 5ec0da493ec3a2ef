// Whole files at once: new files written whole under a temporary and given their name only
// when complete, so that a kill on the way leaves no short file; a file read into memory
// in one piece (no line rules, no length limit: the caller parses the bytes); and bytes
// handed to standard output with the failure of a full disk or a closed pipe reported.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quarnel {

// Every byte of the file. A file that cannot be opened or read throws RuntimeError.
std::string ReadWholeFile(const std::string& name);

// Writes the bytes to standard output and flushes them; a failed write throws
// RuntimeError (disk write error, "standard output").
void WriteStandardOutput(std::string_view bytes);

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

// The same, replacing a file of that name (by renaming a named temporary over it).
void WriteFileAtomically(const std::string& name, std::span<const std::uint8_t> bytes);

// True when `file` (a name in the directory of `name`) is a temporary of `name`: `name`,
// ".quarnel-tmp." and six characters.
bool IsTemporaryName(const std::string& name, const std::string& file);

}  // namespace quarnel
