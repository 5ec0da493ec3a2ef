#include "serve/file_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace quarnel {

namespace {

// No IN_CLOSE_WRITE: every reader of a classic file opens it for reading and writing, so
// each close would count as a change, and the server's own reading after a change would
// make the next one, rereading the map without end and keeping writers from their lock.
// A write in place is seen by IN_MODIFY all the same.
constexpr std::uint32_t kFolderEvents =
    IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// poll() until the deadline, again after a signal.
int PollUntil(pollfd* fds, nfds_t count, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const int ready = poll(fds, count, static_cast<int>(std::max<long long>(0, left.count())));
    if (ready >= 0 || errno != EINTR) return ready;
  }
}

}  // namespace

FileWatch::FileWatch(std::string path, bool use_inotify) : path_(std::move(path)) {
  const std::filesystem::path file(path_);
  folder_ = file.has_parent_path() ? file.parent_path().string() : ".";
  name_ = file.filename().string();
  log_name_ = name_ + kLogSuffix;
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
  if (use_inotify) inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (inotify_ >= 0 && inotify_add_watch(inotify_, folder_.c_str(), kFolderEvents) < 0) {
    close(inotify_);
    inotify_ = -1;
  }
  if (inotify_ >= 0) WatchFile();
  last_ = Look();
}

FileWatch::~FileWatch() {
  if (inotify_ >= 0) close(inotify_);
  for (int fd : wake_)
    if (fd >= 0) close(fd);
}

void FileWatch::WatchFile() {
  file_watch_ = inotify_add_watch(inotify_, path_.c_str(), kFileEvents);
}

FileWatch::Stamp FileWatch::Look() const {
  struct stat status {};
  if (stat(path_.c_str(), &status) != 0) return {};
  Stamp stamp{
      true, status.st_size,
      static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
      status.st_ino};
  if (stat((path_ + kLogSuffix).c_str(), &status) == 0) {
    stamp.log_size = status.st_size;
    stamp.log_modified_ns =
        static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
  }
  return stamp;
}

void FileWatch::Wake() {
  if (wake_[1] >= 0) [[maybe_unused]]
    auto written = write(wake_[1], "w", 1);
}

bool FileWatch::WaitForChange(int timeout_ms) {
  return UsesInotify() ? WaitInotify(timeout_ms) : WaitPolling(timeout_ms);
}

// True when an event concerned the file, by its own watch or by its name in the folder.
bool FileWatch::TakeEvents() {
  alignas(inotify_event) std::array<char, 8192> buffer;
  bool changed = false;
  for (;;) {
    const ssize_t length = read(inotify_, buffer.data(), buffer.size());
    if (length <= 0) break;
    for (ssize_t at = 0; at < length;) {
      inotify_event event;
      std::memcpy(&event, buffer.data() + at, sizeof event);
      const char* name = buffer.data() + at + sizeof(inotify_event);
      if (event.wd == file_watch_ || (event.len > 0 && (name_ == name || log_name_ == name)))
        changed = true;
      if (event.wd == file_watch_ && (event.mask & IN_IGNORED) != 0) file_watch_ = -1;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
  }
  // A file made again under its name is watched again, as the one it replaced was.
  if (changed && file_watch_ < 0) WatchFile();
  return changed;
}

bool FileWatch::WaitInotify(int timeout_ms) {
  pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (PollUntil(fds, 2, static_cast<int>(std::max<long long>(0, left.count()))) <= 0)
      return false;
    if ((fds[1].revents & POLLIN) != 0) {
      char drained[16];
      while (read(wake_[0], drained, sizeof drained) > 0) {
      }
      return false;
    }
    if (TakeEvents()) return true;
  }
}

bool FileWatch::WaitPolling(int timeout_ms) {
  pollfd wake{wake_[0], POLLIN, 0};
  for (int waited = 0; waited < timeout_ms; waited += kWatchPollMs) {
    const Stamp now = Look();
    if (!(now == last_)) {
      last_ = now;
      return true;
    }
    if (PollUntil(&wake, 1, std::min(kWatchPollMs, timeout_ms - waited)) > 0) {
      char drained[16];
      while (read(wake_[0], drained, sizeof drained) > 0) {
      }
      return false;
    }
  }
  const Stamp now = Look();
  if (now == last_) return false;
  last_ = now;
  return true;
}

}  // namespace quarnel
