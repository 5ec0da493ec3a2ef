#include "screen/screen.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace quarnel {

namespace {

// The six pieces of a frame, in the order top-left, top-right, bottom-left, bottom-right,
// horizontal, vertical.
struct FramePieces {
  std::uint8_t tl, tr, bl, br, h, v;
};

constexpr std::array<FramePieces, 5> kFrameStyles = {{
    {' ', ' ', ' ', ' ', ' ', ' '},
    {218, 191, 192, 217, 196, 179},
    {201, 187, 200, 188, 205, 186},
    {214, 183, 211, 189, 196, 186},
    {213, 184, 212, 190, 205, 179},
}};

FramePieces PiecesOf(int style) {
  if (style >= 0 && style < static_cast<int>(kFrameStyles.size()))
    return kFrameStyles[static_cast<std::size_t>(style)];
  auto c = static_cast<std::uint8_t>(style);
  return {c, c, c, c, c, c};
}

std::uint8_t VLineChar(int style) {
  switch (style) {
    case 0:
      return ' ';
    case 1:
    case 3:
    case 6:
    case 8:
      return 179;
    case 2:
    case 4:
    case 7:
    case 9:
      return 186;
    default:
      return static_cast<std::uint8_t>(style);
  }
}

bool HasShadowStyle(int style) {
  return style >= 5 && style <= 9;
}

// Scan codes of extended keys that NextKey passes on as 128 + scan.
constexpr std::array<std::pair<int, int>, 9> kExtendedScans = {{
    {15, 15},
    {16, 25},
    {30, 38},
    {44, 50},
    {59, 68},
    {71, 73},
    {75, 75},
    {77, 77},
    {79, 127},
}};

constexpr int kCentreCol = 40;
constexpr int kCentreRow = 13;
constexpr int kButtonSettleMs = 200;
constexpr int kGrowStepMs = 4;
constexpr int kPresentIntervalMs = 33;

// Only a typed letter beyond ASCII has a character code of 128 or above (é is 130 in
// CP437); as a NextKey code it would read as a mouse move, a button or an Alt key.
bool IsTypedBeyondAscii(KeyEvent key) {
  return key.ch >= 128;
}

}  // namespace

Screen::Screen(Terminal& terminal, int rows)
    : terminal_(terminal),
      rows_(std::max(rows, 1)),
      cells_(static_cast<std::size_t>(kColumns * std::max(rows, 1))),
      monochrome_(!terminal.HasColours()),
      has_mouse_(terminal.HasMouse()) {
  if (has_mouse_) mouse_slack_ = 1;
  NormalCursor();
}

// ---- text -------------------------------------------------------------------------------

void Screen::SetCell(int col, int row, std::uint8_t ch, std::uint8_t attr) {
  if (!InScreen(col, row)) return;
  At(col, row) = Cell{ch, attr};
}

void Screen::WriteCells(int col, int row, std::uint8_t attr, std::string_view text) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    long c = static_cast<long>(col) + static_cast<long>(k);
    if (c < 1) continue;  // left of column 1: dropped, never wrapped back a row
    long r = row + (c - 1) / kColumns;
    if (r > rows_) break;
    if (r < 1) continue;
    At(static_cast<int>((c - 1) % kColumns) + 1, static_cast<int>(r)) =
        Cell{static_cast<std::uint8_t>(text[k]), attr};
  }
}

void Screen::PutText(int col, int row, int fore, int back, std::string_view text) {
  WriteCells(col, row, MakeAttr(fore, back), text.substr(0, kColumns));
}

void Screen::PutAttrText(int col, int row, std::uint8_t attr, std::string_view text) {
  WriteCells(col, row, attr, text);
}

void Screen::PutCentred(int row, int fore, int back, std::string_view text) {
  text = text.substr(0, kColumns);
  int len = static_cast<int>(text.size());
  WriteCells(40 - len / 2, row, MakeAttr(fore, back), text);
}

void Screen::PutBetween(int left, int right, int row, int fore, int back, std::string_view text) {
  text = text.substr(0, kColumns);
  int len = static_cast<int>(text.size());
  int span = right - left + 1;
  int col = len >= span ? left : left + (span - len) / 2;
  WriteCells(col, row, MakeAttr(fore, back), text);
}

// ---- areas and frames -------------------------------------------------------------------

void Screen::BlankArea(Rect area, int fore, int back) {
  auto [x1, y1, x2, y2] = area;
  std::uint8_t attr = MakeAttr(fore, back);
  x1 = std::max(x1, 1);
  y1 = std::max(y1, 1);
  x2 = std::min(x2, kColumns);
  y2 = std::min(y2, rows_);
  for (int r = y1; r <= y2; ++r)
    for (int c = x1; c <= x2; ++c) At(c, r) = Cell{' ', attr};
}

void Screen::DrawBox(Rect box, int fore, int back, int style) {
  const auto [x1, y1, x2, y2] = box;
  std::uint8_t attr = MakeAttr(fore, back);
  FramePieces p = PiecesOf(style);
  for (int c = x1 + 1; c < x2; ++c) {
    SetCell(c, y1, p.h, attr);
    SetCell(c, y2, p.h, attr);
  }
  for (int r = y1 + 1; r < y2; ++r) {
    SetCell(x1, r, p.v, attr);
    SetCell(x2, r, p.v, attr);
  }
  SetCell(x1, y1, p.tl, attr);
  SetCell(x2, y1, p.tr, attr);
  SetCell(x1, y2, p.bl, attr);
  SetCell(x2, y2, p.br, attr);
}

void Screen::DrawFilledBox(Rect box, int fore, int back, int style) {
  DrawBox(box, fore, back, style);
  BlankArea(box.Inside(), fore, back);
}

void Screen::DrawVLine(int col, int y1, int y2, int fore, int back, int style) {
  std::uint8_t attr = MakeAttr(fore, back);
  std::uint8_t ch = VLineChar(style);
  for (int r = std::min(y1, y2); r <= std::max(y1, y2); ++r) SetCell(col, r, ch, attr);
}

// ---- windows ----------------------------------------------------------------------------

void Screen::PushWindow(Rect box, int fore, int back, int style) {
  PushWindowImpl(box, fore, back, style, true);
}

void Screen::PushWindowQuick(Rect box, int fore, int back, int style) {
  PushWindowImpl(box, fore, back, style, false);
}

void Screen::PushWindowImpl(Rect box, int fore, int back, int style, bool grow) {
  const auto [x1, y1, x2, y2] = box;
  bool shadow = HasShadowStyle(style) && x1 > 1;
  if (static_cast<int>(windows_.size()) >= kMaxWindows) {
    toolkit_error_ = kErrorStackFull;
  } else {
    SavedWindow saved{};
    saved.x1 = std::max(shadow ? x1 - 1 : x1, 1);
    saved.y1 = std::max(y1, 1);
    saved.x2 = std::min(x2, kColumns);
    saved.y2 = std::min(shadow ? y2 + 1 : y2, rows_);
    for (int r = saved.y1; r <= saved.y2; ++r)
      for (int c = saved.x1; c <= saved.x2; ++c) saved.cells.push_back(At(c, r));
    saved.cursor_col = cursor_col_;
    saved.cursor_row = cursor_row_;
    saved.cursor_top = cursor_top_;
    saved.cursor_bottom = cursor_bottom_;
    windows_.push_back(std::move(saved));
  }

  int frame = HasShadowStyle(style) ? style - 5 : style;
  if (grow && x2 >= x1 && y2 >= y1) {
    // Columns grow twice as fast in a window that is tall for its width.
    int step_cols = 2 * (y2 - y1 + 1) > (x2 - x1 + 1) ? 2 : 1;
    int bx1 = (x1 + x2) / 2, by1 = (y1 + y2) / 2;
    int bx2 = std::min(bx1 + 1, x2), by2 = std::min(by1 + 1, y2);
    while (bx1 != x1 || bx2 != x2 || by1 != y1 || by2 != y2) {
      DrawFilledBox({bx1, by1, bx2, by2}, fore, back, frame);
      Present();
      terminal_.Sleep(kGrowStepMs);
      bx1 = std::max(x1, bx1 - step_cols);
      bx2 = std::min(x2, bx2 + step_cols);
      by1 = std::max(y1, by1 - 1);
      by2 = std::min(y2, by2 + 1);
    }
  }
  DrawWindowFrame(box, fore, back, style);
  if (grow) {
    Present();
    terminal_.Sleep(kGrowStepMs);
  }
}

void Screen::DrawWindowFrame(Rect box, int fore, int back, int style) {
  const auto [x1, y1, x2, y2] = box;
  DrawFilledBox(box, fore, back, HasShadowStyle(style) ? style - 5 : style);
  if (!HasShadowStyle(style) || x1 <= 1) return;
  std::uint8_t attr = MakeAttr(shadow_colour_, kBlack);
  for (int r = y1 + 1; r <= y2 + 1; ++r) SetCell(x1 - 1, r, 219, attr);
  for (int c = x1; c <= x2 - 2; ++c) SetCell(c, y2 + 1, 219, attr);
}

void Screen::PopWindow() {
  if (windows_.empty()) return;
  SavedWindow& w = windows_.back();
  std::size_t i = 0;
  for (int r = w.y1; r <= w.y2; ++r)
    for (int c = w.x1; c <= w.x2; ++c) At(c, r) = w.cells[i++];
  cursor_col_ = w.cursor_col;
  cursor_row_ = w.cursor_row;
  cursor_top_ = w.cursor_top;
  cursor_bottom_ = w.cursor_bottom;
  windows_.pop_back();
}

// ---- blocks -----------------------------------------------------------------------------

void Screen::MoveBlock(Rect from, int to_col, int to_row) {
  const auto [x1, y1, x2, y2] = from;
  struct Placed {
    int col, row;
    Cell cell;
  };
  std::vector<Placed> moved;
  int cx1 = std::max(x1, 1), cy1 = std::max(y1, 1);
  int cx2 = std::min(x2, kColumns), cy2 = std::min(y2, rows_);
  for (int r = cy1; r <= cy2; ++r)
    for (int c = cx1; c <= cx2; ++c) {
      moved.push_back({to_col + (c - x1), to_row + (r - y1), At(c, r)});
      At(c, r).ch = ' ';
    }
  for (const Placed& p : moved)
    if (InScreen(p.col, p.row)) At(p.col, p.row) = p.cell;
}

void Screen::CopyFromScreen(std::vector<Cell>& buffer, int count) const {
  auto n = static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(cells_.size())));
  if (buffer.size() < n) buffer.resize(n);
  std::copy_n(cells_.begin(), n, buffer.begin());
}

void Screen::CopyToScreen(const std::vector<Cell>& buffer, int count) {
  std::size_t n =
      std::min({static_cast<std::size_t>(std::max(count, 0)), buffer.size(), cells_.size()});
  std::copy_n(buffer.begin(), n, cells_.begin());
}

// ---- cursor -----------------------------------------------------------------------------

void Screen::MoveCursor(int col, int row) {
  cursor_col_ = col;
  cursor_row_ = row;
}

void Screen::GetCursor(int& col, int& row, int& top, int& bottom) const {
  col = cursor_col_;
  row = cursor_row_;
  top = cursor_top_;
  bottom = cursor_bottom_;
}

void Screen::SetCursorShape(int top, int bottom) {
  cursor_top_ = top;
  cursor_bottom_ = bottom;
}

CursorStyle Screen::CursorLook() const {
  if (cursor_top_ > cursor_bottom_) return CursorStyle::Hidden;
  int lines = monochrome_ ? 14 : 8;
  int covered = std::min(cursor_bottom_, lines - 1) - cursor_top_ + 1;
  // More than a quarter of the cell reads as a block: the underline shapes cover two scan
  // lines, the half shapes four of eight or six of fourteen.
  return covered * 4 > lines ? CursorStyle::Block : CursorStyle::Underline;
}

// ---- keys and mouse ---------------------------------------------------------------------

int Screen::KeyCode(KeyEvent key) {
  if (IsTypedBeyondAscii(key)) return -1;
  if (key.ch != 0) return key.ch;
  int s = key.scan;
  for (auto [lo, hi] : kExtendedScans)
    if (s >= lo && s <= hi) return 128 + s;
  if (s >= 128 && s <= 140) return s + 6;
  return -1;
}

InputEvent Screen::NextEvent() {
  if (!pushed_back_.empty()) {
    InputEvent e = pushed_back_.front();
    pushed_back_.pop_front();
    return e;
  }
  return terminal_.Wait();
}

void Screen::DiscardPresses(MouseButton button) {
  auto repeat = [button](const InputEvent& e) {
    return e.kind == InputEvent::Mouse && e.mouse.kind == MouseEvent::Press &&
           e.mouse.button == button;
  };
  std::erase_if(pushed_back_, repeat);
  while (auto e = terminal_.Poll())
    if (!repeat(*e)) pushed_back_.push_back(*e);
}

std::pair<int, int> Screen::FollowMouse(const MouseEvent& m) {
  std::pair<int, int> moved{0, 0};
  if (pointer_known_) moved = {m.col - pointer_col_, m.row - pointer_row_};
  pointer_known_ = true;
  pointer_col_ = m.col;
  pointer_row_ = m.row;
  if (m.kind == MouseEvent::Press) {
    if (m.button == MouseButton::Left) left_held_ = true;
    if (m.button == MouseButton::Right) right_held_ = true;
  } else if (m.kind == MouseEvent::Release) {
    if (m.button != MouseButton::Right) left_held_ = false;
    if (m.button != MouseButton::Left) right_held_ = false;
  }
  return moved;
}

int Screen::MouseCode(const MouseEvent& m, int& vcol, int& vrow) {
  // The pointer is relative: every report moves the virtual pointer by the distance the
  // real one travelled since the previous report.
  const auto [dcol, drow] = FollowMouse(m);
  vcol += dcol;
  vrow += drow;

  int code = -1;
  switch (m.kind) {
    case MouseEvent::Press:
      if (m.button != MouseButton::None && !(left_held_ && right_held_)) {
        code = m.button == MouseButton::Left ? kLeftButton : kRightButton;
        terminal_.Sleep(kButtonSettleMs);
        DiscardPresses(m.button);
      }
      break;
    case MouseEvent::Release:
      return -1;
    case MouseEvent::WheelUp:
      code = kMouseUp;
      break;
    case MouseEvent::WheelDown:
      code = kMouseDown;
      break;
    case MouseEvent::Move:
      break;
  }

  if (vrow > kCentreRow + 1) return kMouseDown;
  if (vrow < kCentreRow - 1) return kMouseUp;
  if (vcol > kCentreCol + mouse_slack_) return kMouseRight;
  if (vcol < kCentreCol - mouse_slack_) return kMouseLeft;
  return code;
}

std::uint8_t Screen::NextKey(const std::function<void()>& refused) {
  Present();
  // The pointer is put on the centre cell, column 40 and row 13, and read back counted
  // from 0, as column 39 and row 12, while the thresholds count from 1: a move up or left
  // answers sooner than one down or right.
  int vcol = kCentreCol - 1, vrow = kCentreRow - 1;
  for (;;) {
    InputEvent e = NextEvent();
    int code = -1;
    if (e.kind == InputEvent::Key) {
      if (IsTypedBeyondAscii(e.key) && refused) refused();
      code = KeyCode(e.key);
    } else if (has_mouse_) {
      code = MouseCode(e.mouse, vcol, vrow);
    }
    if (code >= 0) return static_cast<std::uint8_t>(code);
  }
}

std::uint8_t Screen::ReadRawKey() {
  if (pending_scan_ >= 0) {
    auto scan = static_cast<std::uint8_t>(pending_scan_);
    pending_scan_ = -1;
    return scan;
  }
  Present();
  for (;;) {
    InputEvent e = NextEvent();
    if (e.kind != InputEvent::Key) {
      // Not a key here, but the next NextKey measures the pointer from where it is now.
      if (has_mouse_) FollowMouse(e.mouse);
      continue;
    }
    if (e.key.ch == 0) pending_scan_ = e.key.scan;
    return e.key.ch;
  }
}

// ---- speaker and presenting -------------------------------------------------------------

void Screen::ToneOn(int /*hertz*/) {
  terminal_.Bell();
}

void Screen::ToneOff() {}

void Screen::Pause(int milliseconds) {
  Present();
  if (milliseconds > 0) terminal_.Sleep(milliseconds);
}

void Screen::Present() {
  CursorView view{std::clamp(cursor_col_, 1, kColumns), std::clamp(cursor_row_, 1, rows_),
                  CursorLook()};
  terminal_.Present(cells_, kColumns, rows_, view);
  presented_once_ = true;
  ++present_count_;
  last_present_ms_ = terminal_.NowMs();
}

bool Screen::PresentSoon() {
  if (presented_once_ && terminal_.NowMs() - last_present_ms_ < kPresentIntervalMs) return false;
  Present();
  return true;
}

const Cell& Screen::CellAt(int col, int row) const {
  if (!InScreen(col, row)) throw std::out_of_range("cell off the screen");
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + col - 1)];
}

}  // namespace quarnel
