#include "platform/file_change_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <tuple>

#include "platform/runtime_error.h"

namespace quarnel {

namespace {

// A write, and every way a file comes under the name or leaves it. IN_CLOSE_WRITE is left
// out on purpose: every reader of a classic database opens it for writing.
// The directory moving away counts too: its path may lead to another one now.
constexpr NotifyQueue::Mask kDirectoryEvents =
    IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_MOVE_SELF | IN_ONLYDIR;

// The file a symbolic link leads to now; the path itself when it leads nowhere yet.
std::string Resolved(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                         &std::free);
  return real ? std::string(real.get()) : path;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool NotBefore(const timespec& a, const timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

}  // namespace

bool FileChangeWatch::Look::operator==(const Look& other) const {
  if (exists != other.exists) return false;
  return !exists || (device == other.device && inode == other.inode && size == other.size &&
                     SameTime(modified, other.modified) && SameTime(changed, other.changed));
}

bool FileChangeWatch::Looks::operator==(const Looks& other) const {
  if (!(file == other.file)) return false;
  if (wal.exists == other.wal.exists) return wal == other.wal;
  return (wal.exists ? wal.size : other.wal.size) == 0;
}

bool FileChangeWatch::Looks::WrittenSince(const timespec& now) const {
  const auto since = [&now](const Look& look) {
    return look.exists && (NotBefore(look.modified, now) || NotBefore(look.changed, now));
  };
  return since(file) || since(wal);
}

FileChangeWatch::FileChangeWatch(const std::string& path, WatchMethod method)
    : path_(Resolved(path)) {
  const std::size_t slash = path_.find_last_of('/');
  directory_ = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
  name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  wal_name_ = name_ + "-wal";
  if (method == WatchMethod::kNotify && queue_.Open())
    directory_wd_ = queue_.AddWatch(directory_, kDirectoryEvents);
  std::tie(last_, last_untrusted_) = LookNow();
}

std::pair<FileChangeWatch::Looks, bool> FileChangeWatch::LookNow() const {
  // The coarse clock is the one the file system stamps files with; read before the files,
  // so that a write after it in the same tick shows as written since.
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) ThrowFileError(errno, path_);
  const auto look = [](const std::string& file) {
    Look result;
    struct stat st;
    if (stat(file.c_str(), &st) != 0) {
      // Missing is a state like any other; what cannot be looked at now is looked at again.
      if (errno != ENOENT && errno != ENOTDIR && errno != EACCES) ThrowFileError(errno, file);
      return result;
    }
    result.exists = true;
    result.device = st.st_dev;
    result.inode = st.st_ino;
    result.size = st.st_size;
    result.modified = st.st_mtim;
    result.changed = st.st_ctim;
    return result;
  };
  Looks looks{look(path_), look(path_ + "-wal")};
  const bool untrusted = looks.WrittenSince(now);
  return {looks, untrusted};
}

bool FileChangeWatch::LookedChanged() {
  const auto [now, untrusted] = LookNow();
  // The first look after the tick of an untrusted one: a write may have hidden in that
  // tick. A look still in it tells nothing yet.
  const bool changed = !(now == last_) || (last_untrusted_ && !untrusted);
  last_ = now;
  last_untrusted_ = untrusted;
  return changed;
}

bool FileChangeWatch::TakeNotifications() {
  bool changed = false;
  bool directory_gone = false;
  queue_.Drain([&](int wd, NotifyQueue::Mask mask, std::string_view name) {
    // Events lost to an overflow may have been about the file.
    if ((mask & IN_Q_OVERFLOW) != 0) changed = true;
    if (wd != directory_wd_) return;
    if ((mask & (IN_IGNORED | IN_MOVE_SELF)) != 0) directory_gone = true;
    if (name == name_ || (name == wal_name_ && (mask & IN_MODIFY) != 0)) changed = true;
  });
  if (directory_gone) {
    // Watched again under its path, or from now on looked at on the timer.
    if (directory_wd_ >= 0) queue_.RemoveWatch(directory_wd_);
    directory_wd_ = queue_.AddWatch(directory_, kDirectoryEvents);
    std::tie(last_, last_untrusted_) = LookNow();
    changed = true;
  }
  return changed;
}

WaitResult FileChangeWatch::Wait(std::chrono::milliseconds timeout, const WakeEvent* wake) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() + std::min(timeout, std::chrono::milliseconds{std::chrono::hours{24 * 365}});
  for (;;) {
    if (wake != nullptr && wake->IsSet()) return WaitResult::kWoken;
    if (UsesNotifications() ? TakeNotifications() : LookedChanged()) return WaitResult::kReady;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return WaitResult::kTimeout;
    if (UsesNotifications()) {
      const int fd = queue_.fd();
      const WaitResult result = WaitReadable({&fd, 1}, left, wake);
      if (result != WaitResult::kReady) return result;
    } else {
      const WaitResult result = WaitReadable({}, std::min(left, kWatchPollInterval), wake);
      if (result == WaitResult::kWoken) return result;
    }
  }
}

}  // namespace quarnel
