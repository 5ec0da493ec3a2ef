#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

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

void ReadStandardInputInPieces(const TakePiece& take) {
  ReadPieces(STDIN_FILENO, "standard input", take);
}

void WriteStandardOutput(std::string_view bytes) {
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  if (written != bytes.size() || std::fflush(stdout) != 0) {
    ThrowRuntimeError(kDiskWriteError, "standard output");
  }
}

}  // namespace quarnel
