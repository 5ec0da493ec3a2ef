// The curses terminal's signal handling: while a CursesTerminal owns the terminal,
// SIGTERM, SIGHUP, SIGINT, SIGQUIT and abort() give the terminal back before the program
// ends, and SIGTSTP gives it back, stops, and takes it over again on SIGCONT. The terminal
// fills the record below when it starts; the handlers use nothing else.
#pragma once

#include <termios.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

namespace quarnel::terminal_signals {

// ---- what the signal handlers need -----------------------------------------------------
//
// A signal handler can reach nothing but static storage, and may call only
// async-signal-safe functions (write, tcsetattr, sigaction, raise, _exit). So while a
// CursesTerminal is open, the byte strings that give the terminal back and take it over
// again, and the terminal modes to set, wait here ready-made. There is only ever one
// CursesTerminal, so there is only this one record.

constexpr int kHandledSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGABRT};
constexpr std::size_t kSignalCount = std::size(kHandledSignals);

struct Bytes {
  char data[384];
  std::size_t size = 0;
  void Set(const std::string& s) {
    size = std::min(s.size(), sizeof data);
    std::memcpy(data, s.data(), size);
  }
};

struct SignalRecord {
  volatile std::sig_atomic_t open = 0;     // a CursesTerminal exists
  volatile std::sig_atomic_t armed = 0;    // curses owns the terminal now
  volatile std::sig_atomic_t resumed = 0;  // taken over again after a stop: redraw
  volatile std::sig_atomic_t cursor = 1;   // the cursor visibility shown (0, 1, 2)
  termios shell_modes{};
  termios program_modes{};
  Bytes leave;  // mouse off, attributes off, cursor shown, keypad off, normal screen
  Bytes enter;  // alternate screen, keypad on, mouse on
  Bytes cursor_on[3];
  struct sigaction previous[kSignalCount] {};
};
extern SignalRecord signal_record;

// write() until all is written; async-signal-safe.
void WriteAll(int fd, const char* data, std::size_t size);
void WriteAll(int fd, const Bytes& b);

// The handlers for the signals above, except those the program was started with ignored
// (nohup); RemoveHandlers puts back what was there before.
void InstallHandlers();
void RemoveHandlers();

}  // namespace quarnel::terminal_signals
