#include "platform/signal_exit.h"

#include <atomic>

namespace quarnel {

namespace {

// A signal handler reaches nothing but static storage, so the registration lives here; a
// lock-free atomic is safe to read in a handler.
std::atomic<const SignalExitWork*> registered{nullptr};
static_assert(std::atomic<const SignalExitWork*>::is_always_lock_free);

}  // namespace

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
