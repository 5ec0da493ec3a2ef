// A terminal for tests: a queue of key and mouse events interleaved with checks that run
// when the program waits for input, virtual time for pauses, a count of bells, and the
// last presented screen. Nothing is printed. When the program waits and nothing is left
// in the queue, Wait throws ScriptEnded so a test never hangs.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

#include "screen/terminal.h"

namespace quarnel {

struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the script has no more input") {}
};

class ScriptedTerminal : public Terminal {
 public:
  explicit ScriptedTerminal(bool colours = true, bool mouse = true)
      : colours_(colours), mouse_(mouse) {}

  // Queueing input. Keys and checks run in the order they are queued: a check runs when
  // the program next waits for input after everything queued before it was read.
  ScriptedTerminal& Key(KeyEvent key);
  ScriptedTerminal& Keys(std::initializer_list<KeyEvent> keys);
  ScriptedTerminal& Type(std::string_view cp437_text);  // one character key per byte
  ScriptedTerminal& Mouse(MouseEvent event);
  ScriptedTerminal& Then(std::function<void()> check);
  bool Drained() const { return queue_.empty(); }

  // What the program did.
  int bells() const { return bells_; }
  int presents() const { return presents_; }
  int waits() const { return waits_; }
  std::int64_t now() const { return now_ms_; }
  const std::vector<Cell>& presented() const { return presented_; }
  const CursorView& presented_cursor() const { return presented_cursor_; }
  // Advances virtual time, as if the user paused between keys.
  void AdvanceTime(int milliseconds) { now_ms_ += milliseconds; }

  // Terminal
  bool HasColours() const override { return colours_; }
  bool HasMouse() const override { return mouse_; }
  void Present(std::span<const Cell> cells, int columns, int rows,
               const CursorView& cursor) override;
  std::optional<InputEvent> Poll() override;
  InputEvent Wait() override;
  void Bell() override { ++bells_; }
  void Sleep(int milliseconds) override { now_ms_ += milliseconds; }
  std::int64_t NowMs() override { return now_ms_; }

 private:
  using Step = std::variant<InputEvent, std::function<void()>>;
  bool colours_;
  bool mouse_;
  std::deque<Step> queue_;
  int bells_ = 0;
  int presents_ = 0;
  int waits_ = 0;
  std::int64_t now_ms_ = 0;
  std::vector<Cell> presented_;
  CursorView presented_cursor_{};
};

}  // namespace quarnel
