#include "terminal/curses_terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>

namespace quarnel {

TerminalTypeAnswer AskTerminfo() {
  int found = 0;
  errno = 0;
  // setupterm reports an unknown type and a failed allocation alike; errno tells them apart.
  if (setupterm(nullptr, STDOUT_FILENO, &found) != OK)
    return errno == ENOMEM ? TerminalTypeAnswer::OutOfMemory : TerminalTypeAnswer::Unknown;
  const char* cup = tigetstr("cup");
  // tigetstr answers (char*)-1 for a name that is no string capability.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const bool addressable = cup != nullptr && cup != reinterpret_cast<const char*>(-1) && *cup;
  del_curterm(cur_term);
  return addressable ? TerminalTypeAnswer::Usable : TerminalTypeAnswer::NoCursorAddressing;
}

}  // namespace quarnel
