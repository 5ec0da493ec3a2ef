// quarnel: without arguments, the full-screen program on the process's terminal, in the
// current directory; with arguments, one of the commands over the same files.
#include <cstdio>
#include <memory>
#include <string>

#include "commands/command_line.h"
#include "platform/memory.h"
#include "shell/program.h"
#include "terminal/curses_terminal.h"

int main(int argc, char** argv) {
  // Any argument is a command (or --help, --version): those never start the screen.
  if (argc > 1) return quarnel::RunCommandLine(argc, argv);

  std::string why;
  std::unique_ptr<quarnel::CursesTerminal> terminal = quarnel::CursesTerminal::Create(why);
  if (!terminal) {
    std::fprintf(stderr, "quarnel: %s\n", why.c_str());
    return 1;
  }
  quarnel::MemoryGauge memory;
  return quarnel::RunOnTerminal(*terminal, memory, [&terminal] { terminal->Restore(); });
}
