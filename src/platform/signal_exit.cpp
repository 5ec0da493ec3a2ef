#include "platform/signal_exit.h"

#include <unistd.h>

#include <atomic>
#include <iterator>

namespace quarnel {

namespace {

// A signal handler reaches nothing but static storage, so the registration lives here; a
// lock-free atomic is safe to read in a handler.
std::atomic<const SignalExitWork*> registered{nullptr};
static_assert(std::atomic<const SignalExitWork*>::is_always_lock_free);

constexpr int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void OnExitSignal(int sig) {
  RunSignalExitWork();
  _exit(128 + sig);
}

}  // namespace

SignalExitHandlers::SignalExitHandlers() {
  static_assert(std::size(kExitSignals) == std::size(decltype(previous_){}));
  struct sigaction ours {};
  ours.sa_handler = OnExitSignal;
  sigemptyset(&ours.sa_mask);
  // One signal's work is never cut short by another's.
  for (const int sig : kExitSignals) sigaddset(&ours.sa_mask, sig);
  for (std::size_t i = 0; i < std::size(kExitSignals); ++i) {
    sigaction(kExitSignals[i], nullptr, &previous_[i]);
    if (previous_[i].sa_handler != SIG_IGN) sigaction(kExitSignals[i], &ours, nullptr);
  }
}

SignalExitHandlers::~SignalExitHandlers() {
  for (std::size_t i = 0; i < std::size(kExitSignals); ++i)
    sigaction(kExitSignals[i], &previous_[i], nullptr);
}

void SetSignalExitWork(const SignalExitWork* work) {
  registered.store(work);
}

void ClearSignalExitWork(const SignalExitWork* work) {
  registered.compare_exchange_strong(work, nullptr);
}

void RunSignalExitWork() noexcept {
  if (const SignalExitWork* work = registered.load()) work->run(work->context);
}

}  // namespace quarnel
