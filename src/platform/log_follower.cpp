#include "platform/log_follower.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

#include "platform/runtime_error.h"

namespace quarnel {

namespace {

// What tells of new bytes or of the file leaving its name: a write, the end of a writer,
// a rename, the deletion, and the change of link count that unlink makes.
constexpr NotifyQueue::Mask kFileEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF | IN_ATTRIB;
// What brings a file under the name: one created late, or one renamed over it; and the
// directory moving away, after which the name is watched in whatever directory has its
// path then.
constexpr NotifyQueue::Mask kDirectoryEvents = IN_CREATE | IN_MOVED_TO | IN_MOVE_SELF | IN_ONLYDIR;

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A missing file, or a missing directory on its way.
bool IsMissing(int error) {
  return error == ENOENT || error == ENOTDIR;
}

// poll() with no wait: whether the descriptor's other end hung up.
bool HungUp(int fd) {
  pollfd p{fd, POLLIN, 0};
  int ready = 0;
  while ((ready = poll(&p, 1, 0)) < 0 && errno == EINTR) {
  }
  return ready > 0 && (p.revents & POLLHUP) != 0;
}

}  // namespace

LogFollower::LogFollower(std::string path) : LogFollower(std::move(path), Options{}) {}

LogFollower::LogFollower(std::string path, Options options)
    : path_(std::move(path)), directory_(DirectoryOf(path_)), capacity_(options.buffer_size) {
  if (capacity_ == 0) throw std::invalid_argument("LogFollower: buffer of no bytes");
  buffer_ = std::make_unique<std::uint8_t[]>(capacity_);
  if (options.method == WatchMethod::kNotify && queue_.Open()) WatchDirectory();
}

LogFollower::~LogFollower() {
  CloseFile();
}

void LogFollower::CloseFile() noexcept {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  try {
    queue_.RemoveWatch(file_wd_);
  } catch (const RuntimeError&) {
    // The watch goes with the queue at the latest; nothing is lost by keeping it.
  }
  file_wd_ = -1;
}

void LogFollower::WatchDirectory() {
  if (queue_.IsOpen() && directory_wd_ < 0)
    directory_wd_ = queue_.AddWatch(directory_, kDirectoryEvents);
}

void LogFollower::WatchFile() {
  // Watched by name just after the open: should another file take the name in between,
  // the next look at the name finds it out, and the watch moves on with the reopen.
  if (queue_.IsOpen() && file_wd_ < 0) file_wd_ = queue_.AddWatch(path_, kFileEvents);
}

bool LogFollower::NeedsTimer() const {
  return !queue_.IsOpen() || directory_wd_ < 0 || (fd_ >= 0 && file_wd_ < 0);
}

LogEvent LogFollower::Poll() {
  data_size_ = 0;
  // Events are read before the file is looked at, so that whatever happens after the look
  // leaves an event for the next wait.
  bool directory_moved = false;
  queue_.Drain([&](int wd, NotifyQueue::Mask mask, std::string_view) {
    if (wd == directory_wd_ && (mask & IN_MOVE_SELF) != 0) directory_moved = true;
    if ((mask & IN_IGNORED) == 0) return;
    if (wd == directory_wd_) directory_wd_ = -1;
    if (wd == file_wd_) file_wd_ = -1;
  });
  if (directory_moved) {
    queue_.RemoveWatch(directory_wd_);
    directory_wd_ = -1;
  }
  WatchDirectory();
  if (fd_ < 0) return OpenOrMissing();
  if (const LogEvent event = ReadMore(); event != LogEvent::kIdle) return event;
  return CheckName();
}

LogEvent LogFollower::OpenOrMissing() {
  // Without O_NONBLOCK, opening a FIFO would wait for its first writer.
  const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (!IsMissing(error)) ThrowFileError(error, path_, FileOp::kRead);
    if (missing_reported_) return LogEvent::kIdle;
    missing_reported_ = true;
    return LogEvent::kMissing;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int error = errno;
    close(fd);
    ThrowFileError(error, path_, FileOp::kRead);
  }
  // A directory cannot be read; a device is no file that grows: both are refused as a
  // capture log is, access denied.
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    close(fd);
    if (S_ISDIR(st.st_mode)) ThrowFileError(EISDIR, path_, FileOp::kRead);
    ThrowRuntimeError(kAccessDenied, path_);
  }
  fd_ = fd;
  fifo_ = S_ISFIFO(st.st_mode);
  device_ = st.st_dev;
  inode_ = st.st_ino;
  offset_ = 0;
  missing_reported_ = false;
  WatchFile();
  if (read_a_file_) return LogEvent::kReplaced;
  read_a_file_ = true;
  return ReadMore();
}

LogEvent LogFollower::ReadMore() {
  for (;;) {
    const ssize_t n = fifo_ ? read(fd_, buffer_.get(), capacity_)
                            : pread(fd_, buffer_.get(), capacity_, static_cast<off_t>(offset_));
    if (n > 0) {
      data_size_ = static_cast<std::size_t>(n);
      offset_ += data_size_;
      return LogEvent::kData;
    }
    if (n == 0) return fifo_ ? WriterGone() : LogEvent::kIdle;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return LogEvent::kIdle;  // a FIFO whose writer has nothing yet
    ThrowFileError(errno, path_, FileOp::kRead);
  }
}

LogEvent LogFollower::WriterGone() {
  // A FIFO reads as ended both before its first writer and after its last; only the end
  // of a writer is hung up, and stays so, so the FIFO is opened anew to wait for the next.
  // The new open comes before the old one is closed: a writer that starts in between
  // finds a reader all the time and loses nothing.
  if (!HungUp(fd_)) return LogEvent::kIdle;
  const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) {
    close(fd_);
    fd_ = fd;
    return LogEvent::kWriterClosed;
  }
  // The name went, or leads elsewhere: the next Poll finds out which.
  if (fd >= 0) close(fd);
  CloseFile();
  return LogEvent::kWriterClosed;
}

LogEvent LogFollower::CheckName() {
  struct stat open_file;
  if (fstat(fd_, &open_file) != 0) ThrowFileError(errno, path_, FileOp::kRead);
  if (!fifo_ && static_cast<std::uint64_t>(open_file.st_size) < offset_) {
    offset_ = 0;
    return LogEvent::kTruncated;
  }
  struct stat named;
  if (stat(path_.c_str(), &named) != 0) {
    const int error = errno;
    if (!IsMissing(error)) ThrowFileError(error, path_, FileOp::kRead);
    CloseFile();
    missing_reported_ = true;
    return LogEvent::kMissing;
  }
  if (named.st_dev == device_ && named.st_ino == inode_) return LogEvent::kIdle;
  CloseFile();
  const LogEvent event = OpenOrMissing();
  // Gone again between the look and the open: the old file left its name all the same.
  return event == LogEvent::kIdle ? LogEvent::kMissing : event;
}

LogEvent LogFollower::Next(std::chrono::milliseconds timeout, const WakeEvent* wake) {
  using Clock = std::chrono::steady_clock;
  // A year stands for "as long as it takes" without overflowing the clock.
  const Clock::time_point deadline =
      Clock::now() + std::min(timeout, std::chrono::milliseconds{std::chrono::hours{24 * 365}});
  LogFollower* const self[] = {this};
  for (;;) {
    if (wake != nullptr && wake->IsSet()) return LogEvent::kWoken;
    if (const LogEvent event = Poll(); event != LogEvent::kIdle) return event;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return LogEvent::kTimeout;
    switch (WaitForLogs(self, left, wake)) {
      case WaitResult::kWoken:
        return LogEvent::kWoken;
      case WaitResult::kTimeout:
        return LogEvent::kTimeout;
      case WaitResult::kReady:
        break;
    }
  }
}

WaitResult WaitForLogs(std::span<LogFollower* const> logs, std::chrono::milliseconds timeout,
                       const WakeEvent* wake) {
  std::vector<int> fds;
  bool timer = false;
  for (const LogFollower* log : logs) {
    if (log->queue_.IsOpen()) fds.push_back(log->queue_.fd());
    // A FIFO tells of its own bytes, and of its writer's end as a hang-up.
    if (log->fd_ >= 0 && log->fifo_) fds.push_back(log->fd_);
    timer = timer || log->NeedsTimer();
  }
  if (!timer || timeout <= kWatchPollInterval) return WaitReadable(fds, timeout, wake);
  const WaitResult result = WaitReadable(fds, kWatchPollInterval, wake);
  return result == WaitResult::kTimeout ? WaitResult::kReady : result;
}

}  // namespace quarnel
