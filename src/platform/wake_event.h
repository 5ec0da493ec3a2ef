// Waiting for files without spinning: a wake-up that another part of the program sets from
// outside a wait (a signal handler, another thread), and the one wait over descriptors
// that the log follower and the change watch share. A wait is always bounded by a timeout
// and ends early when its wake-up is set.
#pragma once

#include <chrono>
#include <span>

namespace quarnel {

// How a follower or a watch learns that a file changed: from the kernel's notifications
// (inotify), or by looking again every kWatchPollInterval, where notifications are not to
// be had (or a test asks for it).
enum class WatchMethod { kNotify, kPoll };

inline constexpr std::chrono::milliseconds kWatchPollInterval{100};

// How a wait ended.
enum class WaitResult {
  kReady,    // something may have changed: look now
  kTimeout,  // the time passed with nothing to look at
  kWoken,    // the wake-up was set
};

// A wake-up: Wake makes every wait that was given it return kWoken at once. It stays set
// until Clear, so a request to stop also ends every later wait.
class WakeEvent {
 public:
  // Throws RuntimeError when the system has no descriptor left for it.
  WakeEvent();
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  // Async-signal-safe (errno is kept) and thread-safe; nothing thrown.
  void Wake() const noexcept;
  // Unsets the event: the next wait waits again.
  void Clear() const noexcept;
  // Whether Wake was called since the last Clear, without waiting.
  bool IsSet() const noexcept;
  // Readable while the event is set.
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Waits until one of `fds` is readable (or hung up), `wake` (if any) is set, or `timeout`
// has passed. The wake-up wins over ready descriptors. A signal that interrupts the wait
// does not end it; the time already waited counts.
WaitResult WaitReadable(std::span<const int> fds, std::chrono::milliseconds timeout,
                        const WakeEvent* wake);

}  // namespace quarnel
