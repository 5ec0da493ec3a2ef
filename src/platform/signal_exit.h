// Work to finish when a signal ends the program: the terminal's signal handler runs it
// before the process exits, so that what the program holds unsaved (the changed records
// of a capture analysis) reaches its file. One piece of work at a time, registered by
// whoever holds it for as long as it lives. The work runs inside a signal handler: it may
// call only async-signal-safe functions (pwrite, not malloc or stdio) and must not throw.
#pragma once

#include <csignal>

namespace quarnel {

struct SignalExitWork {
  void (*run)(void* context) noexcept;
  void* context;
};

// Registers `work`, which must stay alive until it is cleared; it replaces any other.
void SetSignalExitWork(const SignalExitWork* work);
// Clears the registration if `work` is the one registered.
void ClearSignalExitWork(const SignalExitWork* work);
// Runs the registered work, if any. Async-signal-safe.
void RunSignalExitWork() noexcept;

// For a program without a terminal of its own (the commands): while one of these lives,
// SIGINT, SIGTERM, SIGHUP and SIGQUIT run the registered work and end the process with
// status 128 + the signal's number. A signal the program was started with ignored (nohup)
// stays ignored; the handlers found before come back when it goes.
class SignalExitHandlers {
 public:
  SignalExitHandlers();
  ~SignalExitHandlers();
  SignalExitHandlers(const SignalExitHandlers&) = delete;
  SignalExitHandlers& operator=(const SignalExitHandlers&) = delete;

 private:
  struct sigaction previous_[4];
};

}  // namespace quarnel
