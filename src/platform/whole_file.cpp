#include "platform/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

#include "platform/descriptor.h"
#include "platform/runtime_error.h"

namespace quarnel {

namespace {

constexpr std::size_t kPieceSize = 64 * 1024;

void ReadPieces(int fd, const std::string& name, const TakePiece& take) {
  std::vector<char> piece(kPieceSize);
  for (;;) {
    const ssize_t n = read(fd, piece.data(), piece.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, name, FileOp::kRead);
    }
    if (n == 0) return;
    take(std::string_view(piece.data(), static_cast<std::size_t>(n)));
  }
}

// Closes the descriptor however the reading ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

void ReadFileInPieces(const std::string& name, const TakePiece& take) {
  // O_NONBLOCK: a FIFO without a writer would otherwise wait for ever before it is refused.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) ThrowFileError(errno, name, FileOp::kRead);
  const Descriptor file(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0) ThrowFileError(errno, name, FileOp::kRead);
  if (!S_ISREG(st.st_mode)) ThrowRuntimeError(kAccessDenied, name);
  ReadPieces(fd, name, take);
}

std::string ReadWholeFile(const std::string& name) {
  std::string bytes;
  ReadFileInPieces(name, [&bytes](std::string_view piece) { bytes.append(piece); });
  return bytes;
}

void ReadStandardInputInPieces(const TakePiece& take) {
  ReadPieces(STDIN_FILENO, "standard input", take);
}

namespace {

constexpr std::string_view kTemporaryMark = ".quarnel-tmp.";
constexpr std::size_t kTemporaryUnique = 6;  // mkstemp's XXXXXX
// A temporary's name must fit where its file's name fits: a long name gives only its start.
constexpr std::size_t kNameMost = 255;
constexpr std::size_t kTemporaryBaseMost = kNameMost - kTemporaryMark.size() - kTemporaryUnique;
// Tries at a name of our own for an unnamed temporary, each with other random characters.
constexpr int kLinkTries = 64;

std::string DirectoryOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string InDirectoryOf(const std::string& name, std::string_view file) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string(file)
                                    : name.substr(0, slash + 1) + std::string(file);
}

std::string BaseOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string TemporaryPrefix(const std::string& name) {
  return BaseOf(name).substr(0, kTemporaryBaseMost) + std::string(kTemporaryMark);
}

// The path of a temporary of `name` with `unique` as its last characters.
std::string TemporaryPath(const std::string& name, std::string_view unique) {
  return InDirectoryOf(name, TemporaryPrefix(name) + std::string(unique));
}

std::string RandomUnique() {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string unique(kTemporaryUnique, ' ');
  for (char& c : unique) c = kLetters[random() % kLetters.size()];
  return unique;
}

// The temporaries of `name` that earlier runs left behind (killed while writing them):
// regular files that no running program holds locked.
void RemoveLeftoverTemporaries(const std::string& name) {
  DIR* dir = opendir(DirectoryOf(name).c_str());
  if (dir == nullptr) return;  // the write itself reports what is wrong with the directory
  while (const dirent* entry = readdir(dir)) {
    if (!IsTemporaryName(name, entry->d_name)) continue;
    const std::string path = InDirectoryOf(name, entry->d_name);
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}

// A temporary being written: its descriptor, locked exclusively so that no other program
// takes it for a leftover, and its name when it has one. Closed (and a named one removed)
// unless it was handed over.
class Temporary {
 public:
  Temporary(const std::string& name, TemporaryKind kind) : name_(name) {
    if (kind == TemporaryKind::Unnamed) {
      // O_TMPFILE takes the mode like O_CREAT, umask applied.
      fd_ = open(DirectoryOf(name).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
      // Locked before it has a name, so no cleaning of leftovers can ever take it.
      if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) ThrowFileError(errno, name_, FileOp::kWrite);
    }
    if (fd_ < 0) MakeNamed();
  }
  ~Temporary() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  // The permission bits and owner of the file it is to replace; an owner the user may not
  // give is left as it is.
  void Keep(const FileOwnership& keep) {
    if (fchown(fd_, keep.Owner, keep.Group) != 0 && errno != EPERM)
      ThrowFileError(errno, name_, FileOp::kWrite);
    if (fchmod(fd_, keep.Mode) != 0) ThrowFileError(errno, name_, FileOp::kWrite);
  }

  void Write(std::span<const std::uint8_t> bytes) {
    WriteAll(fd_, bytes, name_);
    if (fsync(fd_) != 0) ThrowFileError(errno, name_, FileOp::kWrite);
  }

  // Gives the file its name unless a file has it already (false then).
  bool LinkAsName(std::span<const std::uint8_t> bytes) {
    if (path_.empty()) {
      if (const int linked = LinkUnnamed(name_); linked >= 0) return linked != 0;
      WriteAgainNamed(bytes);
    }
    if (link(path_.c_str(), name_.c_str()) != 0) {
      if (errno == EEXIST) return false;
      ThrowFileError(errno, name_, FileOp::kWrite);
    }
    return true;
  }

  // Puts the file in place of whatever has the name: an unnamed one first takes a
  // temporary name of its own (it is locked already, so nothing removes it meanwhile).
  void RenameOverName(std::span<const std::uint8_t> bytes) {
    if (path_.empty()) LinkUnderTemporaryName(bytes);
    if (rename(path_.c_str(), name_.c_str()) != 0) ThrowFileError(errno, name_, FileOp::kWrite);
    path_.clear();
  }

  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (const int error = CloseChecked(fd); error != 0)
      ThrowFileError(error, name_, FileOp::kWrite);
  }

 private:
  // A named temporary is locked after mkstemp names it: one that another run's cleaning
  // removed before the lock was had is given up for a new one.
  void MakeNamed() {
    for (;;) {
      std::string pattern = TemporaryPath(name_, std::string(kTemporaryUnique, 'X'));
      fd_ = mkstemp(pattern.data());
      if (fd_ < 0) ThrowFileError(errno, name_, FileOp::kWrite);
      path_ = pattern;
      if (flock(fd_, LOCK_EX) != 0) ThrowFileError(errno, name_, FileOp::kWrite);
      struct stat st {};
      if (fstat(fd_, &st) != 0) ThrowFileError(errno, name_, FileOp::kWrite);
      if (st.st_nlink > 0) break;
      close(fd_);
      fd_ = -1;
      path_.clear();
    }
    // mkstemp makes the file private; give it the mode a plain create would have.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd_, 0666 & ~mask) != 0) ThrowFileError(errno, name_, FileOp::kWrite);
  }

  // The unnamed file cannot be linked here: write it again under a name.
  void WriteAgainNamed(std::span<const std::uint8_t> bytes) {
    struct stat st {};
    const bool kept = fstat(fd_, &st) == 0;
    close(fd_);
    fd_ = -1;
    MakeNamed();
    if (kept) Keep({st.st_mode & 07777, st.st_uid, st.st_gid});
    Write(bytes);
  }

  void LinkUnderTemporaryName(std::span<const std::uint8_t> bytes) {
    for (int tries = 0; tries < kLinkTries; ++tries) {
      const std::string path = TemporaryPath(name_, RandomUnique());
      const int linked = LinkUnnamed(path);
      if (linked < 0) break;
      if (linked == 1) {
        path_ = path;
        return;
      }
    }
    WriteAgainNamed(bytes);
  }

  // 1 when linked as `target`, 0 when that name is taken, -1 when an unnamed file cannot
  // be linked here (no privilege for AT_EMPTY_PATH and no /proc).
  int LinkUnnamed(const std::string& target) {
    if (linkat(fd_, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0) return 1;
    if (errno == EEXIST) return 0;
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return 1;
    if (errno == EEXIST) return 0;
    if (errno == ENOENT || errno == EPERM) return -1;
    ThrowFileError(errno, name_, FileOp::kWrite);
  }

  std::string name_;
  int fd_ = -1;
  std::string path_;  // the temporary's own name; empty for an unnamed one
};

}  // namespace

bool IsTemporaryName(const std::string& name, const std::string& file) {
  const std::string prefix = TemporaryPrefix(name);
  return file.size() == prefix.size() + kTemporaryUnique && file.starts_with(prefix);
}

bool CreateFileWhole(const std::string& name, std::span<const std::uint8_t> bytes,
                     TemporaryKind kind) {
  RemoveLeftoverTemporaries(name);
  Temporary temporary(name, kind);
  temporary.Write(bytes);
  if (!temporary.LinkAsName(bytes)) return false;
  temporary.Close();
  return true;
}

void WriteFileAtomically(const std::string& name, std::span<const std::uint8_t> bytes,
                         const std::optional<FileOwnership>& keep) {
  RemoveLeftoverTemporaries(name);
  Temporary temporary(name, TemporaryKind::Unnamed);
  if (keep) temporary.Keep(*keep);
  temporary.Write(bytes);
  temporary.RenameOverName(bytes);
  temporary.Close();
}

}  // namespace quarnel
