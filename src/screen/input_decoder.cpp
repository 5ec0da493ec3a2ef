#include "screen/input_decoder.h"

#include <algorithm>
#include <array>

#include "screen/keys.h"

namespace quarnel {

namespace {

constexpr std::uint8_t kEsc = 27;
// Longer parameter runs than this are no key or mouse report; they are skipped whole.
constexpr std::size_t kMaxSequence = 32;

bool IsFinal(std::uint8_t c) {
  return c >= 0x40 && c <= 0x7E;
}

// Scan codes of the cursor block per modifier: plain, Shift, Ctrl, Alt (0: no code).
struct NavScans {
  std::uint8_t plain, shift, ctrl, alt;
};
constexpr std::array<NavScans, 11> kNavScans = {{
    {72, 72, 141, 152},  // Up
    {80, 80, 145, 160},  // Down
    {75, 75, 115, 155},  // Left
    {77, 77, 116, 157},  // Right
    {71, 71, 119, 151},  // Home
    {79, 79, 117, 159},  // End
    {73, 73, 132, 153},  // PgUp
    {81, 81, 118, 161},  // PgDn
    {82, 82, 146, 162},  // Ins
    {83, 83, 147, 163},  // Del
    {76, 76, 143, 0},    // Centre (keypad 5)
}};

// CSI n ~ : the key each n stands for in the xterm, tmux, screen, rxvt and console forms.
struct TildeKey {
  int n;
  bool function;  // F-key number, else a NavKey
  int value;
};
constexpr std::array<TildeKey, 20> kTildeKeys = {{
    {1, false, static_cast<int>(NavKey::Home)},
    {2, false, static_cast<int>(NavKey::Ins)},
    {3, false, static_cast<int>(NavKey::Del)},
    {4, false, static_cast<int>(NavKey::End)},
    {5, false, static_cast<int>(NavKey::PgUp)},
    {6, false, static_cast<int>(NavKey::PgDn)},
    {7, false, static_cast<int>(NavKey::Home)},
    {8, false, static_cast<int>(NavKey::End)},
    {11, true, 1},
    {12, true, 2},
    {13, true, 3},
    {14, true, 4},
    {15, true, 5},
    {17, true, 6},
    {18, true, 7},
    {19, true, 8},
    {20, true, 9},
    {21, true, 10},
    {23, true, 11},
    {24, true, 12},
}};

// The cursor-block keys that end a CSI or SS3 sequence by their final letter.
std::optional<NavKey> NavOfFinal(std::uint8_t c) {
  switch (c) {
    case 'A':
      return NavKey::Up;
    case 'B':
      return NavKey::Down;
    case 'C':
      return NavKey::Right;
    case 'D':
      return NavKey::Left;
    case 'H':
      return NavKey::Home;
    case 'F':
      return NavKey::End;
    case 'E':
    case 'G':
      return NavKey::Centre;
    default:
      return std::nullopt;
  }
}

int FunctionOfFinal(std::uint8_t c) {
  return c >= 'P' && c <= 'S' ? c - 'P' + 1 : 0;
}

// The numeric parameters of a sequence: an optional private marker first, numbers between
// ';' (sub-parameters after ':' are skipped), intermediates flagged.
struct Params {
  char marker = 0;
  bool intermediate = false;
  std::size_t count = 0;
  std::array<int, 8> value{};

  explicit Params(std::string_view s) {
    std::size_t i = 0;
    if (!s.empty() && (s[0] == '<' || s[0] == '=' || s[0] == '>' || s[0] == '?')) {
      marker = s[0];
      i = 1;
    }
    bool in_number = false, in_sub = false;
    for (; i < s.size(); ++i) {
      char c = s[i];
      if (c == ';') {
        if (count < value.size()) ++count;
        in_number = true;  // an empty field still counts, as its default
        in_sub = false;
        if (count < value.size()) value[count] = 0;
      } else if (c == ':') {
        in_sub = true;
      } else if (c >= '0' && c <= '9') {
        in_number = true;
        if (!in_sub && count < value.size())
          value[count] = std::min(value[count] * 10 + (c - '0'), 9999);
      } else if (c >= 0x20 && c <= 0x2F) {
        intermediate = true;
      }
    }
    if (in_number && count < value.size()) ++count;
  }
  int Get(std::size_t i, int fallback) const {
    return i < count && value[i] > 0 ? value[i] : fallback;
  }
  // The xterm modifier parameter (m - 1), 0 when absent; Meta counts as Alt.
  int Modifiers(std::size_t i) const {
    int m = Get(i, 1) - 1;
    if (m & kModMeta) m |= kModAlt;
    return m & (kModShift | kModAlt | kModCtrl);
  }
};

// One mouse report: button bits b (low two the button, 32 motion, 64 wheel), the cell
// counted from 0, and whether it is a release.
std::optional<MouseEvent> MouseReport(int b, int col, int row, bool release) {
  MouseEvent m;
  m.col = std::max(col, 0);
  m.row = std::max(row, 0);
  if (b & 128) return std::nullopt;  // the extra buttons 8..11
  int low = b & 3;
  if (b & 64) {
    if (release || low > 1) return std::nullopt;  // horizontal wheel
    m.kind = low == 0 ? MouseEvent::WheelUp : MouseEvent::WheelDown;
    return m;
  }
  m.button = low == 0 ? MouseButton::Left : low == 2 ? MouseButton::Right : MouseButton::None;
  if (b & 32) {
    m.kind = MouseEvent::Move;
    return m;
  }
  if (low == 1) return std::nullopt;  // the middle button has no use here
  if (!release && low == 3) return std::nullopt;
  m.kind = release ? MouseEvent::Release : MouseEvent::Press;
  return m;
}

}  // namespace

std::optional<KeyEvent> NavigationKey(NavKey key, int modifiers) {
  const NavScans& s = kNavScans[static_cast<std::size_t>(key)];
  std::uint8_t scan = (modifiers & kModAlt)     ? s.alt
                      : (modifiers & kModCtrl)  ? s.ctrl
                      : (modifiers & kModShift) ? s.shift
                                                : s.plain;
  if (scan == 0) return std::nullopt;
  return KeyEvent{0, scan};
}

std::optional<KeyEvent> FunctionKey(int number, int modifiers) {
  if (number < 1 || number > 12) return std::nullopt;
  int scan;
  if (number <= 10) {
    scan = (modifiers & kModAlt)     ? 103 + number
           : (modifiers & kModCtrl)  ? 93 + number
           : (modifiers & kModShift) ? 83 + number
                                     : 58 + number;
  } else {
    int base = number == 11 ? 133 : 134;  // F11 133, F12 134, then Shift, Ctrl, Alt by twos
    scan = (modifiers & kModAlt)     ? base + 6
           : (modifiers & kModCtrl)  ? base + 4
           : (modifiers & kModShift) ? base + 2
                                     : base;
  }
  return KeyEvent{0, static_cast<std::uint8_t>(scan)};
}

KeyEvent CharacterKey(std::uint8_t code) {
  switch (code) {
    case 0:
      return {0, 3};  // Ctrl+@
    case 8:
    case 127:
      return keys::Backspace;
    case 9:
      return keys::Tab;
    case 10:
    case 13:
      return keys::Enter;
    case 27:
      return keys::Escape;
    case 28:
      return {28, 43};  // Ctrl+backslash
    case 29:
      return {29, 27};  // Ctrl+]
    case 30:
      return {30, 7};  // Ctrl+^
    case 31:
      return {31, 12};  // Ctrl+_
    case 32:
      return keys::Space;
    default:
      break;
  }
  if (code < 27) return keys::Ctrl(static_cast<char>('a' + code - 1));
  return keys::Char(code);
}

std::optional<KeyEvent> AltKey(std::uint8_t code) {
  if (keys::LetterScan(static_cast<char>(code)) != 0) return keys::Alt(static_cast<char>(code));
  if (code >= '0' && code <= '9') return keys::AltDigit(static_cast<char>(code));
  if (code == '-') return KeyEvent{0, 130};
  if (code == '=') return KeyEvent{0, 131};
  return std::nullopt;
}

// ---- the decoder ----------------------------------------------------------------------

void InputDecoder::Feed(std::uint8_t code, std::int64_t now_ms) {
  last_ms_ = now_ms;
  switch (state_) {
    case State::Ground:
      Ground(code);
      break;
    case State::Escape:
      Escaped(code);
      break;
    default:
      SequenceByte(code);
      break;
  }
}

void InputDecoder::Feed(std::string_view codes, std::int64_t now_ms) {
  for (char c : codes) Feed(static_cast<std::uint8_t>(c), now_ms);
}

void InputDecoder::Flush(std::int64_t now_ms) {
  if (Pending() && now_ms - last_ms_ >= kEscapeTimeoutMs) Settle();
}

void InputDecoder::Settle() {
  if (state_ == State::Escape) {
    Emit(keys::Escape);
  } else if (sequence_.empty() && (state_ == State::Csi || state_ == State::Ss3)) {
    // Only the introducer came: it was Alt with that key (Alt+O), or Escape and then it.
    std::uint8_t introducer = state_ == State::Csi ? '[' : 'O';
    if (auto alt = AltKey(introducer)) {
      Emit(*alt);
    } else {
      Emit(keys::Escape);
      Emit(CharacterKey(introducer));
    }
  }
  Reset();  // anything else is a sequence cut off: dropped
}

void InputDecoder::Push(const InputEvent& event) {
  Settle();
  Deliver(event);
}

std::optional<InputEvent> InputDecoder::Next() {
  if (out_.empty()) return std::nullopt;
  InputEvent e = out_.front();
  out_.pop_front();
  return e;
}

void InputDecoder::Reset() {
  state_ = State::Ground;
  sequence_.clear();
}

void InputDecoder::Ground(std::uint8_t code) {
  if (code == kEsc) {
    state_ = State::Escape;
    return;
  }
  Emit(CharacterKey(code));
}

void InputDecoder::Escaped(std::uint8_t code) {
  if (code == '[') {
    state_ = State::Csi;
    return;
  }
  if (code == 'O') {
    state_ = State::Ss3;
    return;
  }
  // ESC ESC is two Escapes rather than Alt+Escape: a user who presses Escape twice while
  // the program is busy must not lose both.
  if (code == kEsc) {
    Emit(keys::Escape);
    return;
  }
  Reset();
  if (auto alt = AltKey(code)) {
    Emit(*alt);
  } else {
    Emit(keys::Escape);
    Ground(code);
  }
}

void InputDecoder::SequenceByte(std::uint8_t code) {
  if (code == kEsc) {  // a new sequence starts; the cut-off one is dropped
    Reset();
    state_ = State::Escape;
    return;
  }
  switch (state_) {
    case State::X10:
      sequence_.push_back(static_cast<char>(code));
      if (sequence_.size() == 3) {
        DispatchX10();
        Reset();
      }
      return;
    case State::CsiBracket:
      // The Linux console's F1..F5: ESC [ [ A .. ESC [ [ E
      if (code >= 'A' && code <= 'E') Emit(FunctionKey(code - 'A' + 1, 0));
      Reset();
      if (code < 0x20) Ground(code);
      return;
    case State::Discard:
      if (IsFinal(code)) {
        Reset();
      } else if (code < 0x20) {
        Reset();
        Ground(code);
      }
      return;
    default:
      break;
  }
  if (code < 0x20 || code >= 0x7F) {
    // Not part of any sequence: the cut-off sequence is dropped, the byte is a key.
    Reset();
    Ground(code);
    return;
  }
  if (state_ == State::Csi && sequence_.empty() && code == '[') {
    state_ = State::CsiBracket;
    return;
  }
  if (IsFinal(code)) {
    if (state_ == State::Csi && sequence_.empty() && code == 'M') {
      state_ = State::X10;  // three raw bytes follow
      return;
    }
    if (state_ == State::Csi)
      DispatchCsi(code);
    else
      DispatchSs3(code);
    Reset();
    return;
  }
  sequence_.push_back(static_cast<char>(code));
  if (sequence_.size() > kMaxSequence) state_ = State::Discard;
}

void InputDecoder::DispatchCsi(std::uint8_t final_byte) {
  Params p(sequence_);
  if (p.intermediate) return;
  if (p.marker == '<') {
    if (final_byte == 'M' || final_byte == 'm') SgrMouse(final_byte);
    return;
  }
  if (p.marker != 0) return;
  if (final_byte == '~') {
    int n = p.Get(0, 0);
    auto it = std::find_if(kTildeKeys.begin(), kTildeKeys.end(),
                           [n](const TildeKey& k) { return k.n == n; });
    if (it == kTildeKeys.end()) return;
    int mods = p.Modifiers(1);
    Emit(it->function ? FunctionKey(it->value, mods)
                      : NavigationKey(static_cast<NavKey>(it->value), mods));
    return;
  }
  if (final_byte == 'Z') {
    Emit(keys::ShiftTab);
    return;
  }
  if (auto nav = NavOfFinal(final_byte)) {
    Emit(NavigationKey(*nav, p.Modifiers(1)));
  } else if (int f = FunctionOfFinal(final_byte)) {
    Emit(FunctionKey(f, p.Modifiers(1)));
  }
}

void InputDecoder::DispatchSs3(std::uint8_t final_byte) {
  Params p(sequence_);
  if (p.marker != 0 || p.intermediate) return;
  // Older terminals put the modifier alone before the final: ESC O 5 P.
  int mods = p.count > 0 ? p.Modifiers(p.count - 1) : 0;
  if (auto nav = NavOfFinal(final_byte)) {
    Emit(NavigationKey(*nav, mods));
  } else if (int f = FunctionOfFinal(final_byte)) {
    Emit(FunctionKey(f, mods));
  } else if (final_byte == 'M') {
    Emit(keys::Enter);  // keypad Enter
  } else if (final_byte == 'X') {
    Emit(keys::Char('='));
  } else if (final_byte >= 'j' && final_byte <= 'y') {
    // The keypad in application mode: * + , - . / and the digits.
    constexpr std::string_view kKeypad = "*+,-./0123456789";
    Emit(keys::Char(static_cast<unsigned char>(kKeypad[final_byte - 'j'])));
  }
}

void InputDecoder::SgrMouse(std::uint8_t final_byte) {
  Params p(sequence_);
  if (p.count < 3) return;
  // Reports count cells from 1; MouseEvent from 0.
  auto m = MouseReport(p.value[0], p.value[1] - 1, p.value[2] - 1, final_byte == 'm');
  if (m) Deliver(InputEvent::OfMouse(*m));
}

void InputDecoder::DispatchX10() {
  int b = static_cast<std::uint8_t>(sequence_[0]) - 32;
  int col = static_cast<std::uint8_t>(sequence_[1]) - 33;
  int row = static_cast<std::uint8_t>(sequence_[2]) - 33;
  if (b < 0) return;
  bool release = (b & 3) == 3 && !(b & (32 | 64));
  auto m = MouseReport(b, col, row, release);
  if (m) Deliver(InputEvent::OfMouse(*m));
}

}  // namespace quarnel
