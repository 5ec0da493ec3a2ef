// The whole program on a terminal: start-up, the main loop and shutdown. main() runs it on
// the curses terminal; tests run it on a scripted one, as often as they like.
#pragma once

#include <string_view>

#include "platform/memory.h"
#include "platform/version.h"
#include "screen/screen.h"
#include "screen/terminal.h"

namespace quarnel {

// Returns the exit status (0 after Quit or Escape in the main menu). A file error ends the
// run with a RuntimeError, which the caller reports.
int RunQuarnel(Terminal& terminal, const MemoryGauge& memory);
// The same on a screen the caller made (and can look at afterwards).
int RunQuarnel(Screen& screen, const MemoryGauge& memory);

}  // namespace quarnel
