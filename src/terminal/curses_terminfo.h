// What terminfo says of the process's terminal type (TERM), asked before curses starts, so
// that a type the program cannot use is refused with nothing sent to the terminal. A part of
// the curses terminal; <term.h> stays in its own file, as its capability macros (columns,
// lines, bell, ...) would rewrite plain names anywhere else.
#pragma once

namespace quarnel {

enum class TerminalTypeAnswer {
  Usable,
  Unknown,             // no terminfo entry, or no terminfo database
  NoCursorAddressing,  // a terminal that cannot place the cursor (dumb, a printing one)
  OutOfMemory,         // the entry could not be read into memory
};

TerminalTypeAnswer AskTerminfo();

}  // namespace quarnel
