/*
 * Writes whole buffers to a POSIX descriptor, and closes one with the error returned as an errno
 * value.
 */
#include "platform/descriptor.h"

#include <unistd.h>

#include <cerrno>

#include "platform/runtime_error.h"

namespace quarnel {

void WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::string& name) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, name, FileOp::kWrite);
    }
    if (n == 0) ThrowRuntimeError(kDiskWriteError, name);
    // A write may take fewer bytes than asked: after 4 of 10, the next call offers the last 6.
    done += static_cast<std::size_t>(n);
  }
}

int CloseChecked(int fd) {
  // An interrupted close is not retried, as the number may already belong to another open file.
  if (close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

}  // namespace quarnel
