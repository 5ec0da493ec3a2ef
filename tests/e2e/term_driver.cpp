// A test-only program that puts a known screen on a CursesTerminal and then reports the
// NextKey code of every key or mouse event, until Escape. The end-to-end scripts run it in
// tmux and read the pane.
//
//   term_driver          draw, then log NextKey codes until Escape (27), exit 0
//   term_driver --fail   draw, wait for one key, then fail on a missing record file the
//                        way the program does: restore, report on stderr, exit with the code
//   term_driver --abort  draw, wait for one key, then abort() as a failed assertion or an
//                        escaped exception would
//   term_driver --raw    draw, then log ReadRawKey codes until Escape (27), exit 0
//   term_driver --busy   draw, then work like a long analysis: a count on row 20 presented
//                        about every 10 ms, no key read, until a signal ends it
//
// With QUARNEL_E2E_LOG set, the driver writes "ready <pid>" to that file once the screen is
// shown, then one line per code it logs.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cp437.h"
#include "platform/record_file.h"
#include "platform/runtime_error.h"
#include "screen/screen.h"
#include "terminal/curses_terminal.h"

namespace {

using quarnel::Screen;

void Log(const std::string& line) {
  const char* path = std::getenv("QUARNEL_E2E_LOG");
  if (path == nullptr) return;
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

std::string Codes(int first, int last) {
  std::string s;
  for (int c = first; c <= last; ++c) s.push_back(static_cast<char>(c));
  return s;
}

void DrawKnownScreen(Screen& screen) {
  screen.BlankArea({1, 1, 80, 25}, 7, 0);
  screen.PutText(1, 1, 15, 1, "Quarnel terminal check");
  // Frames 0..4 drawn as boxes, 5..9 as windows with their shadows.
  for (int style = 0; style < 5; ++style) {
    int x1 = 1 + 8 * style;
    screen.DrawBox({x1, 2, x1 + 6, 5}, 15, 1, style);
    screen.PutText(x1 + 3, 3, 14, 1, std::to_string(style));
  }
  for (int style = 5; style < 10; ++style) {
    int x1 = 42 + 8 * (style - 5);
    screen.PushWindowQuick({x1, 2, x1 + 5, 5}, 15, 1, style);
    screen.PutText(x1 + 2, 3, 14, 1, std::to_string(style));
  }
  // Every glyph beyond ASCII: 1..31 and 176..223 on row 8, 128..175 and 224..255 on row 9,
  // 127 alone on row 10.
  screen.PutText(1, 8, 7, 0, Codes(1, 31));
  screen.PutText(33, 8, 7, 0, Codes(176, 223));
  screen.PutText(1, 9, 7, 0, Codes(128, 175));
  screen.PutText(49, 9, 7, 0, Codes(224, 255));
  screen.PutText(1, 10, 7, 0, Codes(127, 127));
  // Colour pairs, each word in its own: row 11.
  screen.PutText(1, 11, 14, 1, "YELLOW-ON-BLUE");
  screen.PutText(16, 11, 12, 0, "LIGHTRED");
  screen.PutText(25, 11, 8, 0, "DARKGREY");
  screen.PutText(34, 11, 15, 4, "WHITE-ON-RED");
  screen.PutAttrText(47, 11, 128 + Screen::MakeAttr(15, 2), "BLINK");
  screen.PutText(53, 11, 0, 7, "BLACK-ON-GREY");
  screen.PutText(67, 11, 3, 5, "CYAN-MAG");
  // A window pushed over a text and popped again leaves the text as it was.
  screen.PutText(5, 13, 10, 0, "under the window");
  screen.PushWindowQuick({3, 12, 30, 15}, 15, 4, 6);
  screen.PopWindow();
  screen.PutText(1, 20, 7, 0, "Last key:");
  screen.HideCursor();
}

int RunKeys(Screen& screen) {
  int count = 0;
  for (;;) {
    int code = screen.NextKey();
    ++count;
    Log(std::to_string(code));
    screen.BlankArea({11, 20, 40, 20}, 7, 0);
    screen.PutText(11, 20, 14, 0, std::to_string(code) + " (" + std::to_string(count) + ")");
    if (code == 27) return 0;
  }
}

int RunRawKeys(Screen& screen) {
  for (;;) {
    int code = screen.ReadRawKey();
    Log(std::to_string(code));
    if (code == 27) return 0;
  }
}

int RunBusy(Screen& screen) {
  for (long count = 1;; ++count) {
    screen.PutText(1, 20, 7, 0, "Working: " + std::to_string(count));
    screen.PresentSoon();
    screen.terminal().Sleep(10);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  std::string why;
  auto terminal = quarnel::CursesTerminal::Create(why);
  if (!terminal) {
    std::fprintf(stderr, "term_driver: %s\n", why.c_str());
    return 1;
  }
  try {
    Screen screen(*terminal);
    DrawKnownScreen(screen);
    screen.Present();
    Log("ready " + std::to_string(getpid()));
    if (mode.empty()) return RunKeys(screen);
    if (mode == "--raw") return RunRawKeys(screen);
    if (mode == "--busy") return RunBusy(screen);
    screen.NextKey();
    if (mode == "--abort") std::abort();
    quarnel::RecordFile file(32);
    file.Open("no-such-database.DAT");
    return 0;
  } catch (const quarnel::RuntimeError& e) {
    terminal->Restore();
    std::fprintf(stderr, "%s\n", e.Report().c_str());
    return e.code();
  }
}
