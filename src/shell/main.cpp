// quarnel: the program on the process's terminal. Only --help and --version are read from
// the command line; everything else happens on the screen, in the current directory.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/memory.h"
#include "platform/runtime_error.h"
#include "screen/curses_terminal.h"
#include "shell/program.h"

namespace {

constexpr const char* kUsage =
    "Usage: quarnel [--help | --version]\n"
    "\n"
    "Reads capture logs of a Trade Wars game into a sector database of 4000 sectors,\n"
    "shows what is known, browses the sectors and manages up to ten databases.\n"
    "Quarnel works in the current directory: the catalogue MapRef.Dat and one\n"
    "NAME.DAT file per database. It needs a terminal of at least 80 x 25.\n"
    "See quarnel(1) for the menus and keys.\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("%.*s\n", static_cast<int>(quarnel::kVersionText.size()),
                  quarnel::kVersionText.data());
      return 0;
    }
  }

  std::string why;
  std::unique_ptr<quarnel::CursesTerminal> terminal = quarnel::CursesTerminal::Create(why);
  if (!terminal) {
    std::fprintf(stderr, "quarnel: %s\n", why.c_str());
    return 1;
  }
  quarnel::MemoryGauge memory;
  try {
    const int status = quarnel::RunQuarnel(*terminal, memory);
    terminal->Restore();
    return status;
  } catch (const quarnel::RuntimeError& e) {
    terminal->Restore();
    std::fprintf(stderr, "%s\n", e.Report().c_str());
    return e.code();
  } catch (const std::exception& e) {
    terminal->Restore();
    std::fprintf(stderr, "quarnel: %s\n", e.what());
    return 1;
  }
}
