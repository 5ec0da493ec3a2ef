#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/record_file.h"
#include "platform/runtime_error.h"

namespace quarnel {

namespace {

OutputKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return OutputKind::Regular;
  if (S_ISDIR(mode)) return OutputKind::Directory;
  return OutputKind::Other;
}

// A link is followed to the file it leads to, so that the file is replaced, not the link.
std::string ReplacedName(const std::string& name) {
  struct stat st {};
  if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
  char* real = realpath(name.c_str(), nullptr);
  if (real == nullptr) ThrowFileError(errno, name, FileOp::kWrite);
  std::string target(real);
  std::free(real);
  return target;
}

void WriteInto(const std::string& name, std::span<const std::uint8_t> bytes) {
  const int fd = open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) ThrowFileError(errno, name, FileOp::kWrite);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      close(fd);
      ThrowFileError(error, name, FileOp::kWrite);
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0 && errno != EINTR) ThrowFileError(errno, name, FileOp::kWrite);
}

void ReplaceRegular(const std::string& name, std::span<const std::uint8_t> bytes,
                    const LockPause& pause, int wait_ms) {
  const std::string target = ReplacedName(name);
  // Held until the new file has the name: a reader or writer of the old one is waited for.
  RecordFile held(1);
  if (!OpenLocked(held, target, LockKind::Exclusive, pause, wait_ms))
    ThrowRuntimeError(kLockViolation, name);
  struct stat st {};
  if (stat(target.c_str(), &st) != 0) ThrowFileError(errno, name, FileOp::kWrite);
  WriteFileAtomically(target, bytes, FileOwnership{st.st_mode & 07777, st.st_uid, st.st_gid});
  held.Close();
}

}  // namespace

OutputFileState InspectOutputFile(const std::string& name) {
  struct stat st {};
  if (stat(name.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    ThrowFileError(errno, name, FileOp::kWrite);
  }
  return {KindOf(st.st_mode),
          {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
          static_cast<std::uint64_t>(st.st_size)};
}

std::optional<FileIdentity> IdentityOf(const std::string& name) {
  struct stat st {};
  if (stat(name.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

void WriteOutputFile(const std::string& name, std::span<const std::uint8_t> bytes,
                     const LockPause& pause, int wait_ms) {
  switch (InspectOutputFile(name).Kind) {
    case OutputKind::Missing:
      return WriteFileAtomically(name, bytes);
    case OutputKind::Directory:
      ThrowRuntimeError(kAccessDenied, name);
    case OutputKind::Other:
      return WriteInto(name, bytes);
    case OutputKind::Regular:
      return ReplaceRegular(name, bytes, pause, wait_ms);
  }
}

}  // namespace quarnel
