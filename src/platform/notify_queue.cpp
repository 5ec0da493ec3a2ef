#include "platform/notify_queue.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/runtime_error.h"

namespace quarnel {

NotifyQueue::~NotifyQueue() {
  if (fd_ >= 0) close(fd_);
}

bool NotifyQueue::Open() {
  if (fd_ < 0) fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  return fd_ >= 0;
}

int NotifyQueue::AddWatch(const std::string& path, Mask mask) {
  if (fd_ < 0) return -1;
  return inotify_add_watch(fd_, path.c_str(), mask);
}

void NotifyQueue::RemoveWatch(int wd) {
  // EINVAL: the kernel dropped the watch already, when its file was deleted.
  if (fd_ >= 0 && wd >= 0 && inotify_rm_watch(fd_, wd) != 0 && errno != EINVAL)
    ThrowFileError(errno, "inotify");
}

bool NotifyQueue::Drain(const Handler& handler) {
  if (fd_ < 0) return false;
  // Room for at least one event with the longest name, aligned as the events are.
  alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
  bool any = false;
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) return any;
      ThrowFileError(errno, "inotify");
    }
    if (n == 0) return any;
    for (ssize_t at = 0; at < n;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      handler(event.wd, event.mask, std::string_view(name, strnlen(name, event.len)));
      at += static_cast<ssize_t>(sizeof event + event.len);
      any = true;
    }
  }
}

}  // namespace quarnel
