// The kernel's file notifications (inotify) as the followers and watches use them: one
// queue, watches added by path, and the queued events read without waiting. Where the
// system has no notifications to give (no inotify, the limit of queues or watches
// reached), the queue says so and its owner looks at the files on a timer instead.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quarnel {

class NotifyQueue {
 public:
  // The events of one watch, as inotify numbers them (IN_MODIFY, ...).
  using Mask = std::uint32_t;
  // wd: the watch; mask: what happened; name: the entry of a watched directory, else "".
  using Handler = std::function<void(int wd, Mask mask, std::string_view name)>;

  NotifyQueue() = default;
  ~NotifyQueue();
  NotifyQueue(const NotifyQueue&) = delete;
  NotifyQueue& operator=(const NotifyQueue&) = delete;

  // Opens the queue; false (and no queue) where the system gives none.
  bool Open();
  bool IsOpen() const { return fd_ >= 0; }
  // Readable while events are queued.
  int fd() const { return fd_; }

  // The watch on what `path` names now (a directory's watch also reports its entries),
  // -1 when it cannot be had: the path is missing, or the watch limit is reached.
  int AddWatch(const std::string& path, Mask mask);
  // Ends a watch; one the kernel ended already (its file is gone) is no error.
  void RemoveWatch(int wd);

  // Hands every queued event to `handler`, without waiting; true when there were any.
  // A lost-events overflow comes as wd -1 with IN_Q_OVERFLOW.
  bool Drain(const Handler& handler);

 private:
  int fd_ = -1;
};

}  // namespace quarnel
