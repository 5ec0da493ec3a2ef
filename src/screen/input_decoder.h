// Turns what a terminal sends into PC key and mouse events, without any terminal library:
// control bytes, ESC followed by a key as Alt + key, the CSI and SS3 key sequences of the
// xterm, tmux, screen and Linux-console families (with the xterm modifier forms CSI 1;m X
// and CSI n;m ~), and SGR and X10 mouse reports. A lone ESC becomes Escape once no further
// byte has come for kEscapeTimeoutMs; the clock is passed in, so the decoder never sleeps.
//
// The input is in CP437 code units: a terminal's bytes 0..127 as they came, characters
// beyond ASCII already turned into their CP437 codes (the caller decodes the codeset).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "screen/terminal.h"

namespace quarnel {

// Modifier bits of the xterm forms: the parameter m carries m - 1.
inline constexpr int kModShift = 1;
inline constexpr int kModAlt = 2;
inline constexpr int kModCtrl = 4;
inline constexpr int kModMeta = 8;  // counted as Alt

enum class NavKey : std::uint8_t { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, Centre };

// The PC key for a cursor-block key or F1..F12 with modifiers (Alt over Ctrl over Shift, as
// the PC keyboard decided). nullopt when the PC keyboard had no code for the combination.
std::optional<KeyEvent> NavigationKey(NavKey key, int modifiers);
std::optional<KeyEvent> FunctionKey(int number, int modifiers);
// The key of one ordinary input character (not ESC): Enter from CR or LF, Backspace from
// BS or DEL, Tab, Ctrl+letters, printable characters.
KeyEvent CharacterKey(std::uint8_t code);
// Alt with an ordinary character (letters, digits, '-' and '='), nullopt for the others.
std::optional<KeyEvent> AltKey(std::uint8_t code);

class InputDecoder {
 public:
  static constexpr int kEscapeTimeoutMs = 25;

  void Feed(std::uint8_t code, std::int64_t now_ms);
  void Feed(std::string_view codes, std::int64_t now_ms);
  // Ends an unfinished sequence once its last byte is kEscapeTimeoutMs old: a lone ESC is
  // Escape, ESC with a sequence introducer is Alt with that character, a cut-off sequence
  // is dropped.
  void Flush(std::int64_t now_ms);
  // The same at once, for a caller that knows no more bytes belong to what is pending.
  void Settle();
  // An event decoded elsewhere; it follows what is pending, which is settled first.
  void Push(const InputEvent& event);

  // While discarding, every event decoded or pushed is dropped (the keys of a terminal that
  // does not show the screen). Sequences are still followed, so the tail of one cut by the
  // switch never reads as keys.
  void SetDiscarding(bool on) { discarding_ = on; }

  bool Pending() const { return state_ != State::Ground; }
  // When Flush will end what is pending.
  std::int64_t Deadline() const { return last_ms_ + kEscapeTimeoutMs; }
  std::optional<InputEvent> Next();

 private:
  enum class State : std::uint8_t { Ground, Escape, Csi, CsiBracket, Ss3, X10, Discard };

  void Ground(std::uint8_t code);
  void Escaped(std::uint8_t code);
  void SequenceByte(std::uint8_t code);
  void DispatchCsi(std::uint8_t final_byte);
  void DispatchSs3(std::uint8_t final_byte);
  void DispatchX10();
  void SgrMouse(std::uint8_t final_byte);
  void Emit(KeyEvent key) { Deliver(InputEvent::OfKey(key)); }
  void Emit(std::optional<KeyEvent> key) {
    if (key) Emit(*key);
  }
  void Reset();
  void Deliver(const InputEvent& event) {
    if (!discarding_) out_.push_back(event);
  }

  State state_ = State::Ground;
  std::string sequence_;  // the bytes after ESC [ or ESC O
  std::int64_t last_ms_ = 0;
  bool discarding_ = false;
  std::deque<InputEvent> out_;
};

}  // namespace quarnel
