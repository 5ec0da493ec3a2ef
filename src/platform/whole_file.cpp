#include "platform/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/descriptor.h"
#include "platform/runtime_error.h"

namespace quarnel {

std::string ReadWholeFile(const std::string& name) {
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) ThrowFileError(errno, name, FileOp::kRead);
  std::string bytes;
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      ThrowFileError(error, name, FileOp::kRead);
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  close(fd);
  return bytes;
}

void WriteStandardOutput(std::string_view bytes) {
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  if (written != bytes.size() || std::fflush(stdout) != 0) {
    ThrowRuntimeError(kDiskWriteError, "standard output");
  }
}

namespace {

constexpr std::string_view kTemporaryMark = ".quarnel-tmp.";
constexpr std::size_t kTemporaryUnique = 6;  // mkstemp's XXXXXX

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
    }
    if (fd_ < 0) MakeNamed();
    if (flock(fd_, LOCK_EX) != 0) ThrowFileError(errno, name_, FileOp::kWrite);
  }
  ~Temporary() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  void Write(std::span<const std::uint8_t> bytes) {
    WriteAll(fd_, bytes, name_);
    if (fsync(fd_) != 0) ThrowFileError(errno, name_, FileOp::kWrite);
  }

  // Gives the file its name unless a file has it already (false then).
  bool LinkAsName(std::span<const std::uint8_t> bytes) {
    if (path_.empty()) {
      if (const int linked = LinkUnnamed(); linked >= 0) return linked != 0;
      // The unnamed file cannot be linked here: write it again under a name.
      close(fd_);
      fd_ = -1;
      MakeNamed();
      if (flock(fd_, LOCK_EX) != 0) ThrowFileError(errno, name_, FileOp::kWrite);
      Write(bytes);
    }
    if (link(path_.c_str(), name_.c_str()) != 0) {
      if (errno == EEXIST) return false;
      ThrowFileError(errno, name_, FileOp::kWrite);
    }
    return true;
  }

  void RenameOverName() {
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
  void MakeNamed() {
    std::string pattern = name_ + std::string(kTemporaryMark) + std::string(kTemporaryUnique, 'X');
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) ThrowFileError(errno, name_, FileOp::kWrite);
    path_ = pattern;
    // mkstemp makes the file private; give it the mode a plain create would have.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd_, 0666 & ~mask) != 0) ThrowFileError(errno, name_, FileOp::kWrite);
  }

  // 1 when linked, 0 when the name is taken, -1 when an unnamed file cannot be linked
  // here (no privilege for AT_EMPTY_PATH and no /proc).
  int LinkUnnamed() {
    if (linkat(fd_, "", AT_FDCWD, name_.c_str(), AT_EMPTY_PATH) == 0) return 1;
    if (errno == EEXIST) return 0;
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) return 1;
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
  const std::string prefix = BaseOf(name) + std::string(kTemporaryMark);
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

void WriteFileAtomically(const std::string& name, std::span<const std::uint8_t> bytes) {
  RemoveLeftoverTemporaries(name);
  Temporary temporary(name, TemporaryKind::Named);
  temporary.Write(bytes);
  temporary.Close();
  temporary.RenameOverName();
}

}  // namespace quarnel
