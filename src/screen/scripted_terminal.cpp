#include "screen/scripted_terminal.h"

#include "screen/keys.h"

namespace quarnel {

ScriptedTerminal& ScriptedTerminal::Key(KeyEvent key) {
  queue_.emplace_back(InputEvent::OfKey(key));
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Keys(std::initializer_list<KeyEvent> keys) {
  for (KeyEvent k : keys) Key(k);
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Type(std::string_view cp437_text) {
  for (char c : cp437_text) Key(keys::Char(static_cast<unsigned char>(c)));
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Mouse(MouseEvent event) {
  queue_.emplace_back(InputEvent::OfMouse(event));
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Then(std::function<void()> check) {
  queue_.emplace_back(std::move(check));
  return *this;
}

void ScriptedTerminal::Present(std::span<const Cell> cells, int /*columns*/, int /*rows*/,
                               const CursorView& cursor) {
  presented_.assign(cells.begin(), cells.end());
  presented_cursor_ = cursor;
  ++presents_;
}

std::optional<InputEvent> ScriptedTerminal::Poll() {
  if (queue_.empty() || !std::holds_alternative<InputEvent>(queue_.front())) return std::nullopt;
  InputEvent event = std::get<InputEvent>(queue_.front());
  queue_.pop_front();
  return event;
}

InputEvent ScriptedTerminal::Wait() {
  ++waits_;
  while (!queue_.empty() && !std::holds_alternative<InputEvent>(queue_.front())) {
    // Taken off the queue before it runs, so a check may queue more input.
    auto check = std::move(std::get<std::function<void()>>(queue_.front()));
    queue_.pop_front();
    check();
  }
  if (queue_.empty()) throw ScriptEnded();
  InputEvent event = std::get<InputEvent>(queue_.front());
  queue_.pop_front();
  return event;
}

}  // namespace quarnel
