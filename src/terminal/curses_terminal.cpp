#include "terminal/curses_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <new>
#include <stdexcept>
#include <string_view>

#include "platform/cp437.h"
#include "screen/keys.h"
#include "terminal/curses_terminfo.h"
#include "terminal/terminal_signals.h"

namespace quarnel {

namespace {

using terminal_signals::InstallHandlers;
using terminal_signals::RemoveHandlers;
using terminal_signals::signal_record;
using terminal_signals::SignalRecord;
using terminal_signals::WriteAll;

constexpr char kMouseOn[] = "\033[?1000h\033[?1003h\033[?1006h";
constexpr char kMouseOff[] = "\033[?1006l\033[?1003l\033[?1000l";

// A terminfo string capability without its padding, "" when the terminal has none.
std::string Capability(const char* name) {
  const char* s = tigetstr(name);
  // tigetstr answers (char*)-1 for a name that is no string capability.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

// ---- glyphs and colours ----------------------------------------------------------------

// What each CP437 code looks like in plain ASCII, for a terminal whose codeset is not
// UTF-8: frames as + - |, blocks as #, letters without their accents.
constexpr char kAsciiLow[33] = " oo****.#o#mfdd*><|!PS_|^v><L-^v";
constexpr char kAsciiHigh[129] =
    "CueaaaaceeeiiiAA"   // 128-143
    "EaAooouuyOUcLYPf"   // 144-159
    "aiounNao?--//!<>"   // 160-175
    "###|++++++|+++++"   // 176-191
    "++++-++++++++-++"   // 192-207
    "+++++++++++#####"   // 208-223
    "aBGpSsutFOOd8fen"   // 224-239
    "=+><()/~o..vn2# ";  // 240-255

wchar_t AsciiLookAlike(int code) {
  if (code < 32) return static_cast<wchar_t>(kAsciiLow[code]);
  if (code == 127) return L'^';
  if (code < 127) return static_cast<wchar_t>(code);
  return static_cast<wchar_t>(kAsciiHigh[code - 128]);
}

// DOS colour numbers are ANSI ones with bits 0 and 2 swapped (blue 1 is ANSI 4).
short AnsiColour(int dos) {
  return static_cast<short>((dos & 0b1010) | ((dos & 1) << 2) | ((dos & 4) >> 2));
}

bool CodesetIsUtf8() {
  const char* set = nl_langinfo(CODESET);
  if (set == nullptr) return false;
  std::string s(set);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s == "UTF-8" || s == "UTF8";
}

// ---- keys ------------------------------------------------------------------------------

struct CursesNavKey {
  int code;
  NavKey key;
  int modifiers;
};
const CursesNavKey kCursesNavKeys[] = {
    {KEY_UP, NavKey::Up, 0},
    {KEY_DOWN, NavKey::Down, 0},
    {KEY_LEFT, NavKey::Left, 0},
    {KEY_RIGHT, NavKey::Right, 0},
    {KEY_HOME, NavKey::Home, 0},
    {KEY_END, NavKey::End, 0},
    {KEY_PPAGE, NavKey::PgUp, 0},
    {KEY_NPAGE, NavKey::PgDn, 0},
    {KEY_IC, NavKey::Ins, 0},
    {KEY_DC, NavKey::Del, 0},
    {KEY_SR, NavKey::Up, kModShift},
    {KEY_SF, NavKey::Down, kModShift},
    {KEY_SLEFT, NavKey::Left, kModShift},
    {KEY_SRIGHT, NavKey::Right, kModShift},
    {KEY_SHOME, NavKey::Home, kModShift},
    {KEY_SEND, NavKey::End, kModShift},
    {KEY_SPREVIOUS, NavKey::PgUp, kModShift},
    {KEY_SNEXT, NavKey::PgDn, kModShift},
    {KEY_SIC, NavKey::Ins, kModShift},
    {KEY_SDC, NavKey::Del, kModShift},
    {KEY_A1, NavKey::Home, 0},
    {KEY_A3, NavKey::PgUp, 0},
    {KEY_B2, NavKey::Centre, 0},
    {KEY_C1, NavKey::End, 0},
    {KEY_C3, NavKey::PgDn, 0},
    {KEY_BEG, NavKey::Centre, 0},
};

// The names terminfo gives the modified cursor keys (kHOM5 is Ctrl+Home: the digit is the
// xterm modifier parameter; without a digit the key is shifted).
struct ExtendedName {
  const char* base;
  NavKey key;
};
const ExtendedName kExtendedNames[] = {
    {"kUP", NavKey::Up},    {"kDN", NavKey::Down}, {"kLFT", NavKey::Left}, {"kRIT", NavKey::Right},
    {"kHOM", NavKey::Home}, {"kEND", NavKey::End}, {"kPRV", NavKey::PgUp}, {"kNXT", NavKey::PgDn},
    {"kIC", NavKey::Ins},   {"kDC", NavKey::Del},
};

// terminfo numbers the modified function keys on: F13..F24 are Shift+F1..F12, then Ctrl,
// Ctrl+Shift, Alt, Alt+Shift.
constexpr int kFunctionGroups[] = {0,       kModShift,          kModCtrl, kModCtrl | kModShift,
                                   kModAlt, kModAlt | kModShift};

constexpr const char* kOutOfMemory = "memory ran out while starting the terminal";

std::string TerminalTypeText() {
  const char* term = std::getenv("TERM");
  return std::string("the terminal type \"") + (term ? term : "") + "\"";
}

// Why terminfo's answer keeps the program from starting, "" when it does not.
std::string TerminalTypeProblem(TerminalTypeAnswer answer) {
  switch (answer) {
    case TerminalTypeAnswer::Usable:
      break;
    case TerminalTypeAnswer::Unknown:
      return TerminalTypeText() + " is not known";
    case TerminalTypeAnswer::NoCursorAddressing:
      return TerminalTypeText() + " cannot place the cursor; Quarnel needs a full-screen terminal";
    case TerminalTypeAnswer::OutOfMemory:
      return kOutOfMemory;
  }
  return {};
}

}  // namespace

// ---- starting and ending ---------------------------------------------------------------

std::string CursesTerminal::SizeProblem() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return "standard input and output must be a terminal";
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 &&
      (ws.ws_col < kNeededColumns || ws.ws_row < kNeededRows))
    return "the terminal is " + std::to_string(ws.ws_col) + " x " + std::to_string(ws.ws_row) +
           "; Quarnel needs at least 80 x 25";
  return {};
}

std::unique_ptr<CursesTerminal> CursesTerminal::Create(std::string& error) {
  if (signal_record.open) {
    error = "the terminal is already in use";
    return nullptr;
  }
  std::setlocale(LC_ALL, "");
  // Numbers are the program's own business; only the character set comes from the user.
  std::setlocale(LC_NUMERIC, "C");
  error = SizeProblem();
  if (!error.empty()) return nullptr;
  try {
    std::unique_ptr<CursesTerminal> terminal(new CursesTerminal());
    if (!terminal->Start(error)) return nullptr;
    return terminal;
  } catch (const std::bad_alloc&) {
    error = kOutOfMemory;
    return nullptr;
  }
}

bool CursesTerminal::Start(std::string& error) {
  // Asked before curses starts: a terminal type that will not do is refused untouched
  // (curses' own way out would move the cursor even on a terminal that cannot).
  error = TerminalTypeProblem(AskTerminfo());
  if (!error.empty()) return false;

  SignalRecord& r = signal_record;
  utf8_ = CodesetIsUtf8();
  tcgetattr(STDOUT_FILENO, &r.shell_modes);
  r.program_modes = r.shell_modes;
  // Ours first, so that curses leaves these signals alone (it only takes unhandled ones).
  InstallHandlers();

  errno = 0;
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    RemoveHandlers();
    // The type was found a moment ago; what fails now is most likely memory.
    error = errno == ENOMEM ? kOutOfMemory : TerminalTypeProblem(TerminalTypeAnswer::Unknown);
    return false;
  }
  set_term(screen);
  screen_ = screen;
  if (LINES < kNeededRows || COLS < kNeededColumns) {
    endwin();
    delscreen(screen);
    screen_ = nullptr;
    RemoveHandlers();
    error = "the terminal is " + std::to_string(COLS) + " x " + std::to_string(LINES) +
            "; Quarnel needs at least 80 x 25";
    return false;
  }
  active_ = true;
  r.open = 1;
  try {
    TakeOver();
  } catch (const std::bad_alloc&) {
    Restore();
    error = kOutOfMemory;
    return false;
  }
  return true;
}

// Curses has started; the terminal is set up the program's way.
void CursesTerminal::TakeOver() {
  SignalRecord& r = signal_record;

  // Raw: Ctrl+C, Ctrl+Z, Ctrl+S, Ctrl+Q and Ctrl+\ come as keys, never as signals or flow
  // control.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(InputDecoder::kEscapeTimeoutMs);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);

  SetUpColours();
  BuildGlyphs();
  BuildKeyMap();
  mouseinterval(0);  // presses and releases as they happen, no click detection
  has_mouse_ = mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr) != 0;

  erase();
  refresh();  // sends what curses set up, including its own mouse mode
  // Curses asks only for button reports; motion needs any-event tracking, with SGR
  // reports so that large coordinates survive. Tracking modes replace each other, so
  // this comes after curses' own.
  if (has_mouse_) WriteAll(STDOUT_FILENO, kMouseOn, sizeof kMouseOn - 1);

  tcgetattr(STDOUT_FILENO, &r.program_modes);
  std::string mouse_off = has_mouse_ ? kMouseOff : "";
  std::string mouse_on = has_mouse_ ? kMouseOn : "";
  r.leave.Set(mouse_off + Capability("sgr0") + Capability("cnorm") + Capability("rmkx") +
              Capability("rmcup"));
  r.enter.Set(Capability("smcup") + Capability("smkx") + mouse_on);
  std::string normal = Capability("cnorm");
  std::string visible = Capability("cvvis");
  r.cursor_on[0].Set(Capability("civis"));
  r.cursor_on[1].Set(normal);
  r.cursor_on[2].Set(visible.empty() ? normal : visible);
  r.cursor = 1;
  r.resumed = 0;
  r.armed = 1;
}

CursesTerminal::~CursesTerminal() {
  Restore();
}

void CursesTerminal::Restore() {
  if (!active_) return;
  active_ = false;
  signal_record.armed = 0;
  if (has_mouse_) WriteAll(STDOUT_FILENO, kMouseOff, sizeof kMouseOff - 1);
  curs_set(1);
  endwin();
  delscreen(static_cast<SCREEN*>(screen_));
  screen_ = nullptr;
  RemoveHandlers();
  signal_record.open = 0;
}

void CursesTerminal::SetUpColours() {
  colour_mode_ = ColourMode::None;
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS >= 128)
      colour_mode_ = ColourMode::Sixteen;
    else if (COLORS >= 8 && COLOR_PAIRS >= 64)
      colour_mode_ = ColourMode::Eight;
  }
  if (colour_mode_ == ColourMode::None) {
    // The monochrome display: a coloured background is highlighted text, a bright
    // foreground is bold, and blue on black is the adapter's underline.
    for (int a = 0; a < 256; ++a) {
      int fore = a & 15, back = (a >> 4) & 7;
      attr_t attrs = A_NORMAL;
      if (back != 0) attrs |= A_REVERSE;
      if (fore & 8) attrs |= A_BOLD;
      if (fore == 1 && back == 0) attrs |= A_UNDERLINE;
      if (a & 128) attrs |= A_BLINK;
      looks_[a] = {static_cast<unsigned long>(attrs), 0};
    }
    return;
  }
  // Pair 0 is light grey on black (the pair curses falls back to); pair number
  // back x foregrounds + fore otherwise, with black on black taking number 7.
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  const int fores = colour_mode_ == ColourMode::Sixteen ? 16 : 8;
  auto pair_of = [fores](int fore, int back) {
    int n = back * fores + fore;
    return static_cast<short>(n == 7 ? 0 : n == 0 ? 7 : n);
  };
  for (int back = 0; back < 8; ++back)
    for (int fore = 0; fore < fores; ++fore) {
      short pair = pair_of(fore, back);
      if (pair != 0) init_pair(pair, AnsiColour(fore), AnsiColour(back));
    }
  for (int a = 0; a < 256; ++a) {
    int fore = a & 15, back = (a >> 4) & 7;
    attr_t attrs = (a & 128) ? A_BLINK : A_NORMAL;
    if (colour_mode_ == ColourMode::Eight && (fore & 8)) {
      attrs |= A_BOLD;
      fore &= 7;
    }
    looks_[a] = {static_cast<unsigned long>(attrs), pair_of(fore, back)};
  }
}

void CursesTerminal::BuildGlyphs() {
  for (int c = 0; c < 256; ++c) {
    auto u = static_cast<wchar_t>(kCp437ToUnicode[c]);
    // A glyph the terminal would show two cells wide (or not at all) would shift the rest
    // of its row; its look-alike keeps the columns.
    glyphs_[c] = utf8_ && wcwidth(u) == 1 ? u : AsciiLookAlike(c);
  }
}

void CursesTerminal::BuildKeyMap() {
  key_codes_.clear();
  key_codes_[KEY_ENTER] = keys::Enter;
  key_codes_[KEY_BACKSPACE] = keys::Backspace;
  key_codes_[KEY_BTAB] = keys::ShiftTab;
  for (const CursesNavKey& k : kCursesNavKeys)
    if (auto key = NavigationKey(k.key, k.modifiers)) key_codes_[k.code] = *key;
  for (int n = 1; n <= 63; ++n)
    if (auto key = FunctionKey((n - 1) % 12 + 1, kFunctionGroups[(n - 1) / 12]))
      key_codes_[KEY_F(n)] = *key;
  // The codes curses gives the keys beyond its own list differ from run to run and from
  // terminal to terminal; their names say what they are.
  for (int code = KEY_MAX + 1; code < KEY_MAX + 2048; ++code) {
    const char* name = keyname(code);
    if (name == nullptr) continue;
    std::string_view n(name);
    for (const ExtendedName& e : kExtendedNames) {
      std::string_view base(e.base);
      if (n.substr(0, base.size()) != base) continue;
      std::string_view rest = n.substr(base.size());
      int modifiers;
      if (rest.empty())
        modifiers = kModShift;
      else if (rest.size() == 1 && rest[0] >= '2' && rest[0] <= '8')
        modifiers = rest[0] - '1';
      else
        continue;
      if (auto key = NavigationKey(e.key, modifiers)) key_codes_[code] = *key;
      break;
    }
  }
}

// ---- presenting ------------------------------------------------------------------------

bool CursesTerminal::TooSmall() const {
  return LINES < std::max(rows_, kNeededRows) || COLS < std::max(columns_, kNeededColumns);
}

void CursesTerminal::Present(std::span<const Cell> cells, int columns, int rows,
                             const CursorView& cursor) {
  if (!active_) return;
  CheckResumed();
  const bool same_size = columns == columns_ && rows == rows_;
  const bool unchanged = same_size && shown_valid_ && cursor == cursor_ &&
                         std::equal(cells.begin(), cells.end(), wanted_.begin(), wanted_.end());
  if (!unchanged) {
    wanted_.assign(cells.begin(), cells.end());
    wanted_.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    columns_ = columns;
    rows_ = rows;
    cursor_ = cursor;
    if (!same_size) shown_valid_ = false;
  }
  // Long work presents without asking for keys: a resize meanwhile is answered here, on
  // the next frame, and not only once the work is done. The keys read with it wait their
  // turn.
  TakeWaitingInput();
  if (TooSmall() != too_small_) {
    // Curses learnt the new size while it drew, before its resize was read.
    resized_ = true;
    FollowSize();
  }
  if (!unchanged) Draw(false);
}

void CursesTerminal::Draw(bool everything) {
  if (too_small_ || wanted_.empty()) return;
  if (everything || !shown_valid_) {
    erase();
    clearok(curscr, TRUE);  // the terminal may show anything now: repaint it all
    shown_.assign(wanted_.size(), Cell{});
    shown_valid_ = false;
  }
  std::vector<cchar_t> run(static_cast<std::size_t>(columns_));
  for (int row = 0; row < rows_; ++row) {
    const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
    const auto at = [&](int c) { return base + static_cast<std::size_t>(c); };
    int col = 0;
    while (col < columns_) {
      auto differs = [&](int c) { return !shown_valid_ || wanted_[at(c)] != shown_[at(c)]; };
      if (!differs(col)) {
        ++col;
        continue;
      }
      int start = col, length = 0;
      for (; col < columns_ && differs(col); ++col, ++length) {
        const Cell& cell = wanted_[at(col)];
        const Look& look = looks_[cell.attr];
        wchar_t text[2] = {glyphs_[cell.ch], L'\0'};
        setcchar(&run[static_cast<std::size_t>(length)], text, static_cast<attr_t>(look.attrs),
                 look.pair, nullptr);
        shown_[at(col)] = cell;
      }
      // Writes the cells where they belong without moving the cursor or wrapping, so the
      // last cell of the screen is written like any other.
      mvadd_wchnstr(row, start, run.data(), length);
    }
  }
  shown_valid_ = true;
  PlaceCursor();
  refresh();
}

void CursesTerminal::PlaceCursor() {
  int visibility = cursor_.style == CursorStyle::Hidden      ? 0
                   : cursor_.style == CursorStyle::Underline ? 1
                                                             : 2;
  move(std::clamp(cursor_.row, 1, rows_) - 1, std::clamp(cursor_.col, 1, columns_) - 1);
  if (visibility != shown_cursor_visibility_) {
    if (curs_set(visibility) == ERR && visibility == 2) curs_set(1);
    shown_cursor_visibility_ = visibility;
    signal_record.cursor = visibility;
  }
}

void CursesTerminal::ShowEnlargeNotice() {
  erase();
  std::string text = "Please enlarge the window to 80 x 25 (it is " + std::to_string(COLS) + " x " +
                     std::to_string(LINES) + ")";
  attrset(A_NORMAL);
  mvaddnstr(0, 0, text.c_str(), COLS);
  curs_set(0);
  shown_cursor_visibility_ = 0;
  signal_record.cursor = 0;
  clearok(curscr, TRUE);
  refresh();
  shown_valid_ = false;
}

void CursesTerminal::ShowTooSmall() {
  too_small_ = true;
  decoder_.SetDiscarding(true);
  ShowEnlargeNotice();
}

void CursesTerminal::FollowSize() {
  while (resized_) {
    resized_ = false;
    if (TooSmall()) {
      ShowTooSmall();  // again when it showed already: the size in it changed
      continue;
    }
    if (too_small_) {
      // Whatever came while the notice showed was typed blind, up to what is waiting now:
      // it goes, and the program sees the first key after the screen is shown whole.
      while (!resized_ && ReadInput(0)) {
      }
      if (resized_) continue;  // resized again meanwhile: judge the new size
      too_small_ = false;
      decoder_.SetDiscarding(false);
    }
    Draw(true);
  }
}

void CursesTerminal::CheckResumed() {
  if (!signal_record.resumed) return;
  signal_record.resumed = 0;
  if (too_small_)
    ShowEnlargeNotice();
  else
    Draw(true);
}

// ---- input -----------------------------------------------------------------------------

void CursesTerminal::HandleKeyCode(int code) {
  if (code == KEY_RESIZE) {
    resized_ = true;  // answered by FollowSize, once what came with it is read
    return;
  }
  if (code == KEY_MOUSE) {
    HandleCursesMouse();
    return;
  }
  auto it = key_codes_.find(code);
  if (it != key_codes_.end()) decoder_.Push(InputEvent::OfKey(it->second));
}

// Curses decodes the mouse itself on terminals whose terminfo names the SGR format; the
// other reports reach the decoder as bytes.
void CursesTerminal::HandleCursesMouse() {
  MEVENT ev{};
  if (getmouse(&ev) != OK) return;
  auto push = [&](MouseEvent::Kind kind, MouseButton button) {
    decoder_.Push(InputEvent::OfMouse({kind, button, std::max(ev.x, 0), std::max(ev.y, 0)}));
  };
  constexpr mmask_t kLeftClicks = BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON1_TRIPLE_CLICKED;
  constexpr mmask_t kRightClicks =
      BUTTON3_CLICKED | BUTTON3_DOUBLE_CLICKED | BUTTON3_TRIPLE_CLICKED;
  mmask_t b = ev.bstate;
  if (b & BUTTON4_PRESSED) {
    push(MouseEvent::WheelUp, MouseButton::None);
  } else if (b & BUTTON5_PRESSED) {
    push(MouseEvent::WheelDown, MouseButton::None);
  } else if (b & (BUTTON1_PRESSED | BUTTON3_PRESSED)) {
    push(MouseEvent::Press, (b & BUTTON1_PRESSED) ? MouseButton::Left : MouseButton::Right);
  } else if (b & (BUTTON1_RELEASED | BUTTON3_RELEASED)) {
    push(MouseEvent::Release, (b & BUTTON1_RELEASED) ? MouseButton::Left : MouseButton::Right);
  } else if (b & (kLeftClicks | kRightClicks)) {
    // A press and its release read together come as one click, whatever mouseinterval says.
    MouseButton button = (b & kLeftClicks) ? MouseButton::Left : MouseButton::Right;
    push(MouseEvent::Press, button);
    push(MouseEvent::Release, button);
  } else if (b & REPORT_MOUSE_POSITION) {
    push(MouseEvent::Move, MouseButton::None);
  }
}

bool CursesTerminal::ReadInput(int timeout_ms) {
  wtimeout(stdscr, timeout_ms);
  wint_t wc = 0;
  int r = wget_wch(stdscr, &wc);
  for (;;) {
    if (r == ERR) return false;
    if (r == KEY_CODE_YES) {
      HandleKeyCode(static_cast<int>(wc));
      return true;
    }
    if (wc != 27) {
      int code = wc < 128 ? static_cast<int>(wc) : Cp437FromUnicode(static_cast<char32_t>(wc));
      if (code >= 0) decoder_.Feed(static_cast<std::uint8_t>(code), NowMs());
      return true;
    }
    decoder_.Feed(27, NowMs());
    // Curses hands over a bare ESC only after it waited the escape delay for more: when
    // nothing follows now, it was Escape alone, and the decoder need not wait again.
    wtimeout(stdscr, 0);
    r = wget_wch(stdscr, &wc);
    if (r == ERR) {
      decoder_.Settle();
      return true;
    }
  }
}

void CursesTerminal::TakeWaitingInput() {
  while (ReadInput(0)) {
  }
  FollowSize();
}

std::optional<InputEvent> CursesTerminal::Poll() {
  if (!active_) return std::nullopt;
  CheckResumed();
  for (;;) {
    if (auto e = decoder_.Next()) return e;
    const bool read = ReadInput(0);
    FollowSize();
    if (!read) {
      decoder_.Flush(NowMs());
      return decoder_.Next();
    }
  }
}

InputEvent CursesTerminal::Wait() {
  if (!active_) throw std::logic_error("the terminal has been given back");
  for (;;) {
    CheckResumed();
    if (auto e = decoder_.Next()) return *e;
    int timeout = -1;
    if (decoder_.Pending())
      timeout = static_cast<int>(std::clamp<std::int64_t>(decoder_.Deadline() - NowMs(), 0,
                                                          InputDecoder::kEscapeTimeoutMs));
    const bool read = ReadInput(timeout);
    FollowSize();
    if (!read) decoder_.Flush(NowMs());
  }
}

// ---- the rest --------------------------------------------------------------------------

void CursesTerminal::Bell() {
  if (active_) beep();
}

void CursesTerminal::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

std::int64_t CursesTerminal::NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace quarnel
