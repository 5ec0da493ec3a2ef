// The boundary between the cell screen and the world: present the cells and the cursor,
// wait for input, ring the bell, sleep, tell the time. CursesTerminal is the real one,
// ScriptedTerminal the one tests drive.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace quarnel {

// One screen cell: a CP437 code and an attribute (background x 16 + foreground, +128 blink).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorStyle { Hidden, Underline, Block };

struct CursorView {
  int col = 1;  // 1-based
  int row = 1;
  CursorStyle style = CursorStyle::Underline;
  friend bool operator==(const CursorView&, const CursorView&) = default;
};

// A key as the PC keyboard reported it: character code and scan code. Extended keys have
// character code 0 (Up = 0/72, F1 = 0/59, Ctrl+Home = 0/119, Alt+D = 0/32).
struct KeyEvent {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

enum class MouseButton : std::uint8_t { None, Left, Right };

// A mouse report with the pointer's absolute cell, counted from 0.
struct MouseEvent {
  enum Kind : std::uint8_t { Move, Press, Release, WheelUp, WheelDown };
  Kind kind = Move;
  MouseButton button = MouseButton::None;
  int col = 0;
  int row = 0;
  friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

struct InputEvent {
  enum Kind : std::uint8_t { Key, Mouse };
  Kind kind = Key;
  KeyEvent key{};
  MouseEvent mouse{};
  static InputEvent OfKey(KeyEvent k) { return {Key, k, {}}; }
  static InputEvent OfMouse(MouseEvent m) { return {Mouse, {}, m}; }
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // False when the terminal shows no colours: the program then uses its monochrome look.
  virtual bool HasColours() const = 0;
  // True when the terminal accepted mouse reporting.
  virtual bool HasMouse() const = 0;

  // Shows the 80-column cell screen (row by row from the top-left) and the cursor.
  virtual void Present(std::span<const Cell> cells, int columns, int rows,
                       const CursorView& cursor) = 0;
  // An event that is already waiting, without blocking.
  virtual std::optional<InputEvent> Poll() = 0;
  // Blocks until the next event.
  virtual InputEvent Wait() = 0;

  virtual void Bell() = 0;
  virtual void Sleep(int milliseconds) = 0;
  // A monotonic clock in milliseconds.
  virtual std::int64_t NowMs() = 0;
};

}  // namespace quarnel
