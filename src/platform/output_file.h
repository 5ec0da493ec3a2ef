// The files the commands write their answers to: a new or regular file replaced whole, a
// device, FIFO or terminal written into as it is, a directory refused. Which files an
// answer may not replace at all is the caller's to say (it knows the databases); this
// module tells what a name leads to so that it can.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/file_lock.h"

namespace quarnel {

// A file as the system knows it, whatever name leads to it.
struct FileIdentity {
  std::uint64_t Device = 0, Inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

enum class OutputKind { Missing, Regular, Directory, Other };

struct OutputFileState {
  OutputKind Kind = OutputKind::Missing;
  FileIdentity Identity;
  std::uint64_t Size = 0;
};

// What `name` leads to now, links followed. A name that cannot be looked at (a path
// through a file, no permission to search) is a RuntimeError.
OutputFileState InspectOutputFile(const std::string& name);

// The file `name` leads to, or nothing when there is none.
std::optional<FileIdentity> IdentityOf(const std::string& name);

// Writes `bytes` as the file `name`:
// - nothing of that name: a new file, appearing whole;
// - a regular file: replaced whole, keeping its permission bits and (where the user may)
//   its owner, after its exclusive lock was had within the wait, so that no program
//   reading or writing it loses its file; a lock kept by another program is run-time
//   error 33. A link leads to the file replaced; the link stays;
// - a directory: run-time error 5 naming it;
// - anything else (a character device, a FIFO, a terminal): written into, never replaced.
void WriteOutputFile(const std::string& name, std::span<const std::uint8_t> bytes,
                     const LockPause& pause = RealPause, int wait_ms = kLockWaitMs);

}  // namespace quarnel
