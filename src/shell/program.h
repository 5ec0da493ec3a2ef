// The whole program on a terminal: start-up, the main loop and shutdown. main() runs it on
// the curses terminal; tests run it on a scripted one, as often as they like.
#pragma once

#include <functional>
#include <string_view>

#include "platform/memory.h"
#include "platform/version.h"
#include "screen/screen.h"
#include "screen/terminal.h"

namespace quarnel {

// Returns the exit status (0 after Quit or Escape in the main menu). A file error ends the
// run with a RuntimeError, which the caller reports.
int RunQuarnel(Screen& screen, const MemoryGauge& memory);

// The whole run on the terminal with its way out: `restore` gives the terminal back before
// a failure is reported on standard error. The status is RunQuarnel's, N after "Runtime
// error N: text (file)", and 1 after "quarnel: memory ran out" or another failure.
int RunOnTerminal(Terminal& terminal, const MemoryGauge& memory,
                  const std::function<void()>& restore);

}  // namespace quarnel
