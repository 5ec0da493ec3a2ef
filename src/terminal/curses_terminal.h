// The real terminal, through ncursesw: the 80 x 25 cell screen shown on the alternate
// screen in CP437 glyphs and the DOS colours, keys and mouse reports turned into PC events,
// and the terminal put back on every way out (Restore, the destructor, SIGTERM, SIGHUP,
// SIGINT, SIGQUIT, abort(); SIGTSTP puts it back, stops, and takes it over again on SIGCONT).
// A resize is answered at the next present or wait; while the terminal is too small a
// notice shows instead of the screen, and what is typed meanwhile is dropped unseen.
//
//   std::string why;
//   auto terminal = CursesTerminal::Create(why);
//   if (!terminal) { std::fprintf(stderr, "quarnel: %s\n", why.c_str()); return 1; }
//
// Only one CursesTerminal can be open at a time: it owns the process's terminal.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "screen/input_decoder.h"
#include "screen/terminal.h"

namespace quarnel {

class CursesTerminal : public Terminal {
 public:
  static constexpr int kNeededColumns = 80;
  static constexpr int kNeededRows = 25;

  // Why the program cannot run on the process's terminal (standard input or output is no
  // terminal, or it is smaller than 80 x 25), or "" when it can. Touches nothing: the
  // size is asked of the terminal driver, curses is not started.
  static std::string SizeProblem();
  // Takes the terminal over, or returns null with the reason in `error` (the size
  // problem above, an unknown terminal type or one that cannot place the cursor, memory
  // run out, another CursesTerminal already open). A refused terminal is sent nothing.
  static std::unique_ptr<CursesTerminal> Create(std::string& error);

  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  // Gives the terminal back as it was found: curses ended, mouse reporting off, the
  // alternate screen left, the cursor shown. Safe to call more than once.
  void Restore();

  // Terminal
  bool HasColours() const override { return colour_mode_ != ColourMode::None; }
  bool HasMouse() const override { return has_mouse_; }
  void Present(std::span<const Cell> cells, int columns, int rows,
               const CursorView& cursor) override;
  std::optional<InputEvent> Poll() override;
  InputEvent Wait() override;
  void Bell() override;
  void Sleep(int milliseconds) override;
  std::int64_t NowMs() override;

 private:
  enum class ColourMode : std::uint8_t { None, Eight, Sixteen };
  struct Look {  // what one attribute byte becomes
    unsigned long attrs = 0;
    short pair = 0;
  };

  CursesTerminal() = default;
  bool Start(std::string& error);
  void TakeOver();
  void SetUpColours();
  void BuildKeyMap();
  void BuildGlyphs();

  // Reads one character or key from curses into the decoder, waiting up to timeout_ms
  // (-1: until there is one). False when nothing came.
  bool ReadInput(int timeout_ms);
  // Reads what input has come, without waiting, and answers a resize among it.
  void TakeWaitingInput();
  void HandleKeyCode(int code);
  void HandleCursesMouse();
  // Answers the resizes read since the last call: the notice, or the whole screen again.
  void FollowSize();
  void CheckResumed();
  bool TooSmall() const;
  void ShowTooSmall();
  void ShowEnlargeNotice();
  void Draw(bool everything);
  void PlaceCursor();

  bool active_ = false;
  void* screen_ = nullptr;  // curses' SCREEN
  ColourMode colour_mode_ = ColourMode::None;
  bool has_mouse_ = false;
  bool utf8_ = false;
  Look looks_[256];
  wchar_t glyphs_[256] = {};

  // The last screen the program presented, and what the curses window holds of it.
  int columns_ = 0, rows_ = 0;
  std::vector<Cell> wanted_;
  std::vector<Cell> shown_;
  bool shown_valid_ = false;
  CursorView cursor_{};
  int shown_cursor_visibility_ = -1;
  // The notice shows instead of the screen; input that comes meanwhile is dropped.
  bool too_small_ = false;
  bool resized_ = false;  // a resize read and not yet answered

  std::unordered_map<int, KeyEvent> key_codes_;  // curses key codes, including those above KEY_MAX
  InputDecoder decoder_;
};

}  // namespace quarnel
