// PC key events by name, as CursesTerminal produces them and tests queue them.
#pragma once

#include "screen/key_codes.h"
#include "screen/terminal.h"

namespace quarnel::keys {

// The letters' scan codes live with the others; keys::LetterScan still names them.
using quarnel::LetterScan;

inline constexpr KeyEvent Enter{kEnter, kScanEnter};
inline constexpr KeyEvent Escape{kEscape, kScanEscape};
inline constexpr KeyEvent Backspace{kBackspace, kScanBackspace};
inline constexpr KeyEvent Tab{kTab, kScanTab};
inline constexpr KeyEvent ShiftTab{0, kScanTab};
inline constexpr KeyEvent Space{kSpace, kScanSpace};
// Ctrl+C: Ctrl-Break, never a signal
inline constexpr KeyEvent CtrlBreak{kCtrlBreak, LetterScan('C')};

inline constexpr KeyEvent Home{0, kScanHome};
inline constexpr KeyEvent Up{0, kScanUp};
inline constexpr KeyEvent PgUp{0, kScanPgUp};
inline constexpr KeyEvent Left{0, kScanLeft};
inline constexpr KeyEvent Right{0, kScanRight};
inline constexpr KeyEvent End{0, kScanEnd};
inline constexpr KeyEvent Down{0, kScanDown};
inline constexpr KeyEvent PgDn{0, kScanPgDn};
inline constexpr KeyEvent Ins{0, kScanIns};
inline constexpr KeyEvent Del{0, kScanDel};

inline constexpr KeyEvent CtrlLeft{0, kScanCtrlLeft};
inline constexpr KeyEvent CtrlRight{0, kScanCtrlRight};
inline constexpr KeyEvent CtrlEnd{0, kScanCtrlEnd};
inline constexpr KeyEvent CtrlPgDn{0, kScanCtrlPgDn};
inline constexpr KeyEvent CtrlHome{0, kScanCtrlHome};
inline constexpr KeyEvent CtrlPgUp{0, kScanCtrlPgUp};
inline constexpr KeyEvent F11{0, kScanF11};
inline constexpr KeyEvent F12{0, kScanF12};

// F1..F10 and their Shift, Ctrl and Alt forms; n from 1 to 10.
constexpr KeyEvent F(int n) {
  return {0, static_cast<std::uint8_t>(kScanF1 + n - 1)};
}
constexpr KeyEvent ShiftF(int n) {
  return {0, static_cast<std::uint8_t>(kScanShiftF1 + n - 1)};
}
constexpr KeyEvent CtrlF(int n) {
  return {0, static_cast<std::uint8_t>(kScanCtrlF1 + n - 1)};
}
constexpr KeyEvent AltF(int n) {
  return {0, static_cast<std::uint8_t>(kScanAltF1 + n - 1)};
}
// Alt+letter: character code 0 and the letter's scan code.
constexpr KeyEvent Alt(char letter) {
  return {0, LetterScan(letter)};
}
// Alt+1..Alt+9 and Alt+0.
constexpr KeyEvent AltDigit(char d) {
  return {0, static_cast<std::uint8_t>(d == '0' ? kScanAlt0 : kScanAlt1 + (d - '1'))};
}
// An ordinary character key.
constexpr KeyEvent Char(unsigned char c) {
  return {c, LetterScan(static_cast<char>(c))};
}
// Ctrl+letter: codes 1..26.
constexpr KeyEvent Ctrl(char letter) {
  return {static_cast<std::uint8_t>((letter | 0x20) - 'a' + 1), LetterScan(letter)};
}

}  // namespace quarnel::keys
