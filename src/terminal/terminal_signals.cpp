#include "terminal/terminal_signals.h"

#include <unistd.h>

#include <cerrno>

#include "platform/signal_exit.h"

namespace quarnel::terminal_signals {

SignalRecord signal_record;

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}
void WriteAll(int fd, const Bytes& b) {
  WriteAll(fd, b.data, b.size);
}

namespace {

void OnSignal(int sig);

void HandlerAction(struct sigaction& sa) {
  sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : kHandledSignals) sigaddset(&sa.sa_mask, s);
  // No SA_RESTART: a read interrupted by the stop returns, so the screen is redrawn as
  // soon as the program is continued, not at the next key.
  sa.sa_flags = 0;
}

// Takes the signal's default action now, as if it had come with no handler: the program
// ends or stops there. Blocked again after it, for a stop that the program comes back from.
void RaiseWithDefaultAction(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void OnSignal(int sig) {
  int saved_errno = errno;
  SignalRecord& r = signal_record;
  // The player's data before the terminal: a terminal that no longer reads could block.
  if (sig != SIGTSTP && sig != SIGABRT) RunSignalExitWork();
  if (r.armed) {
    WriteAll(STDOUT_FILENO, r.leave);
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &r.shell_modes);
  }
  if (sig == SIGABRT) {
    // An abort (a failed assertion, an exception nobody caught) still ends as an abort,
    // core dump and all, only with the terminal given back first.
    RaiseWithDefaultAction(SIGABRT);
    _exit(128 + sig);
  }
  if (sig != SIGTSTP) _exit(128 + sig);

  // Stop as the default action would, then, continued, take the terminal over again.
  RaiseWithDefaultAction(SIGTSTP);
  struct sigaction ours;
  HandlerAction(ours);
  sigaction(SIGTSTP, &ours, nullptr);
  if (r.armed) {
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &r.program_modes);
    WriteAll(STDOUT_FILENO, r.enter);
    WriteAll(STDOUT_FILENO, r.cursor_on[r.cursor]);
    r.resumed = 1;
  }
  errno = saved_errno;
}

}  // namespace

void InstallHandlers() {
  struct sigaction ours;
  HandlerAction(ours);
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction& before = signal_record.previous[i];
    sigaction(kHandledSignals[i], nullptr, &before);
    // A signal the program was started with ignored (nohup) stays ignored.
    if (before.sa_handler != SIG_IGN) sigaction(kHandledSignals[i], &ours, nullptr);
  }
}

void RemoveHandlers() {
  for (std::size_t i = 0; i < kSignalCount; ++i)
    sigaction(kHandledSignals[i], &signal_record.previous[i], nullptr);
}

}  // namespace quarnel::terminal_signals
