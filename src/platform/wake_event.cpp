/*
 * Keeps an event as a kernel counter behind a file descriptor, so that a wait on other descriptors
 * can be cut short by polling it beside them. Waking adds one to the counter and clearing reads it
 * back to zero. The wait only polls, so a set event ends later waits on it at once until it is
 * cleared.
 */
#include "platform/wake_event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/runtime_error.h"

namespace quarnel {

WakeEvent::WakeEvent() {
  // Non-blocking, so that Clear on an unset event returns instead of hanging.
  fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd_ < 0) ThrowFileError(errno, "eventfd");
}

WakeEvent::~WakeEvent() {
  close(fd_);
}

void WakeEvent::Wake() const noexcept {
  const int saved = errno;
  const std::uint64_t one = 1;
  // EAGAIN means the counter is full, which leaves the event set all the same.
  while (write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
  // An interrupted caller, such as code under a signal handler, finds its errno unchanged.
  errno = saved;
}

void WakeEvent::Clear() const noexcept {
  const int saved = errno;
  std::uint64_t count = 0;
  while (read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
  }
  errno = saved;
}

bool WakeEvent::IsSet() const noexcept {
  pollfd p{fd_, POLLIN, 0};
  int ready = 0;
  while ((ready = poll(&p, 1, 0)) < 0 && errno == EINTR) {
  }
  return ready > 0 && (p.revents & POLLIN) != 0;
}

WaitResult WaitReadable(std::span<const int> fds, std::chrono::milliseconds timeout,
                        const WakeEvent* wake) {
  using Clock = std::chrono::steady_clock;
  std::vector<pollfd> polled;
  polled.reserve(fds.size() + 1);
  if (wake != nullptr) polled.push_back({wake->fd(), POLLIN, 0});
  for (const int fd : fds) polled.push_back({fd, POLLIN, 0});

  // A year stands for "as long as it takes" without overflowing the clock.
  const auto bounded = std::clamp(timeout, std::chrono::milliseconds{0},
                                  std::chrono::milliseconds{std::chrono::hours{24 * 365}});
  const Clock::time_point deadline = Clock::now() + bounded;
  for (;;) {
    // Computed again after each signal, so interruptions do not lengthen the wait. Rounded up: 0.4
    // ms left becomes 1, where 0 would end it early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    const int wait_ms = static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
    const int ready = poll(polled.data(), polled.size(), wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, "poll");
    }
    if (ready == 0) return WaitResult::kTimeout;
    // The event comes first: kWoken is returned even when descriptors are ready too.
    if (wake != nullptr && polled.front().revents != 0) return WaitResult::kWoken;
    return WaitResult::kReady;
  }
}

}  // namespace quarnel
