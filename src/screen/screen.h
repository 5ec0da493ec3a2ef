// The screen toolkit: an 80 x ScreenRows cell screen with text operations, frames, a
// window stack, the cursor, keys, mouse and speaker. Every operation works on the cell
// array and never writes outside it; the Terminal shows the cells when the program waits
// for input, pauses, and at most about 30 times a second while long work draws.
//
// Columns and rows count from 1; rectangles are given by inclusive corners (x1, y1) and
// (x2, y2). Colours (named in colours.h): foreground 0..15, background 0..7; an attribute
// byte is background x 16 + foreground, +128 for blink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/colours.h"
#include "screen/key_codes.h"
#include "screen/terminal.h"

namespace quarnel {

// A rectangle of cells by its corners, both inclusive: columns x1..x2, rows y1..y2.
struct Rect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // One cell in from every side: what a frame drawn on the rectangle encloses.
  constexpr Rect Inside() const { return {x1 + 1, y1 + 1, x2 - 1, y2 - 1}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kMaxWindows = 10;
  // The toolkit error recorded when a window could not be saved.
  static constexpr int kErrorStackFull = 1;

  // Starts the toolkit on a terminal: an empty screen (spaces, light grey on black), an
  // empty window stack, the cursor as found (underline at 1,1), ShadowColour 8, and
  // MouseSlack 1 when the terminal has a mouse.
  explicit Screen(Terminal& terminal, int rows = 25);

  Terminal& terminal() { return terminal_; }

  // Toolkit state.
  int ScreenRows() const { return rows_; }
  std::uint8_t ShadowColour() const { return shadow_colour_; }
  void SetShadowColour(std::uint8_t colour) { shadow_colour_ = colour; }
  int MouseSlack() const { return mouse_slack_; }
  void SetMouseSlack(int slack) { mouse_slack_ = slack; }
  bool IsMonochrome() const { return monochrome_; }
  // 0, or kErrorStackFull once a push could not save its window.
  int ToolkitError() const { return toolkit_error_; }
  int WindowDepth() const { return static_cast<int>(windows_.size()); }

  // Text. Past column 80 text continues at column 1 of the next row; what would pass the
  // last cell, or lie left of column 1 or above row 1, is dropped. PutText, PutCentred
  // and PutBetween use at most the first 80 characters.
  void PutText(int col, int row, int fore, int back, std::string_view text);
  void PutAttrText(int col, int row, std::uint8_t attr, std::string_view text);
  void PutCentred(int row, int fore, int back, std::string_view text);
  void PutBetween(int left, int right, int row, int fore, int back, std::string_view text);
  static std::uint8_t MakeAttr(int fore, int back) {
    return static_cast<std::uint8_t>((back << 4) + fore);
  }

  // Areas and frames. Styles 0..4 as the frame table; any other value is itself the
  // character of all six pieces.
  void BlankArea(Rect area, int fore, int back);
  void DrawBox(Rect box, int fore, int back, int style);
  void DrawFilledBox(Rect box, int fore, int back, int style);
  void DrawVLine(int col, int y1, int y2, int fore, int back, int style);

  // Windows. Styles 5..9 draw the frame of style - 5 and add a shadow when x1 > 1.
  // PushWindow grows the frame from the centre with a short pause per step.
  void PushWindow(Rect box, int fore, int back, int style);
  void PushWindowQuick(Rect box, int fore, int back, int style);
  void PopWindow();

  // Copies the rectangle so its top-left corner lands on (to_col, to_row); the source
  // characters become spaces first, their colours kept.
  void MoveBlock(Rect from, int to_col, int to_row);
  // The first `count` cells, row by row from the top-left.
  void CopyFromScreen(std::vector<Cell>& buffer, int count) const;
  void CopyToScreen(const std::vector<Cell>& buffer, int count);

  // Cursor: position and shape (first and last scan line, each 0..15).
  void MoveCursor(int col, int row);
  void GetCursor(int& col, int& row, int& top, int& bottom) const;
  void SetCursorShape(int top, int bottom);
  void HideCursor() { SetCursorShape(14, 0); }
  void NormalCursor() { monochrome_ ? SetCursorShape(12, 13) : SetCursorShape(6, 7); }
  void HalfCursor() { monochrome_ ? SetCursorShape(8, 13) : SetCursorShape(4, 7); }
  // How the current shape looks on a terminal.
  CursorStyle CursorLook() const;

  // Keys, by the names of key_codes.h. NextKey: one code per key or mouse event (extended
  // keys as 128 + scan code, mouse moves 128..131, right button 132, left button 133). A
  // typed character of 128 or above would read as one of those codes, so NextKey drops it
  // and goes on waiting, after calling `refused` when given (an input field sounds its
  // tone). ReadRawKey: the character code, or 0 followed by the scan code on the next call.
  // Both present the screen first.
  std::uint8_t NextKey(const std::function<void()>& refused = {});
  std::uint8_t ReadRawKey();
  // The NextKey code of one key event, or -1 when NextKey ignores that key.
  static int KeyCode(KeyEvent key);

  // Speaker: a terminal has only its bell. Pause presents the screen and sleeps.
  void ToneOn(int hertz);
  void ToneOff();
  void Pause(int milliseconds);

  // Presenting. Present shows the cells now; PresentSoon shows them unless that was done
  // less than about 1/30 s ago (for long work that draws as it goes), and says whether it
  // did: such work saves what it holds at the same pace.
  void Present();
  bool PresentSoon();
  // How many times the cells were presented so far: a window that must be seen before it
  // goes compares the count.
  std::uint64_t PresentCount() const { return present_count_; }

  // Reading the cells back (tests, the file picker's copy).
  const Cell& CellAt(int col, int row) const;
  std::span<const Cell> Cells() const { return cells_; }

 private:
  struct SavedWindow {
    int x1, y1, x2, y2;
    std::vector<Cell> cells;
    int cursor_col, cursor_row, cursor_top, cursor_bottom;
  };

  bool InScreen(int col, int row) const {
    return col >= 1 && col <= kColumns && row >= 1 && row <= rows_;
  }
  Cell& At(int col, int row) {
    return cells_[static_cast<std::size_t>((row - 1) * kColumns + col - 1)];
  }
  // Writes one cell; a cell off the screen is dropped.
  void SetCell(int col, int row, std::uint8_t ch, std::uint8_t attr);
  void WriteCells(int col, int row, std::uint8_t attr, std::string_view text);
  void PushWindowImpl(Rect box, int fore, int back, int style, bool grow);
  void DrawWindowFrame(Rect box, int fore, int back, int style);
  InputEvent NextEvent();
  int MouseCode(const MouseEvent& m, int& vcol, int& vrow);
  // Follows the real pointer and buttons through one report; gives how far the pointer
  // moved since the report before.
  std::pair<int, int> FollowMouse(const MouseEvent& m);
  void DiscardPresses(MouseButton button);

  Terminal& terminal_;
  int rows_;
  std::vector<Cell> cells_;
  std::vector<SavedWindow> windows_;
  int toolkit_error_ = 0;
  std::uint8_t shadow_colour_ = kDarkGray;
  int mouse_slack_ = 0;
  bool monochrome_ = false;
  bool has_mouse_ = false;
  int cursor_col_ = 1, cursor_row_ = 1, cursor_top_ = 6, cursor_bottom_ = 7;
  int pending_scan_ = -1;  // ReadRawKey's scan code still to come
  // The last absolute pointer cell the terminal reported, for the relative mouse model.
  bool pointer_known_ = false;
  int pointer_col_ = 0, pointer_row_ = 0;
  bool left_held_ = false, right_held_ = false;
  // Events taken from the terminal while discarding repeated presses, still to be read.
  std::deque<InputEvent> pushed_back_;
  bool presented_once_ = false;
  std::uint64_t present_count_ = 0;
  std::int64_t last_present_ms_ = 0;
};

}  // namespace quarnel
