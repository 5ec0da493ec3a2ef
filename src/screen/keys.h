// PC key events by name, as CursesTerminal produces them and tests queue them.
#pragma once

#include "screen/terminal.h"

namespace quarnel::keys {

inline constexpr KeyEvent Enter{13, 28};
inline constexpr KeyEvent Escape{27, 1};
inline constexpr KeyEvent Backspace{8, 14};
inline constexpr KeyEvent Tab{9, 15};
inline constexpr KeyEvent ShiftTab{0, 15};
inline constexpr KeyEvent Space{32, 57};
inline constexpr KeyEvent CtrlBreak{3, 46};  // Ctrl+C: Ctrl-Break, never a signal

inline constexpr KeyEvent Home{0, 71};
inline constexpr KeyEvent Up{0, 72};
inline constexpr KeyEvent PgUp{0, 73};
inline constexpr KeyEvent Left{0, 75};
inline constexpr KeyEvent Right{0, 77};
inline constexpr KeyEvent End{0, 79};
inline constexpr KeyEvent Down{0, 80};
inline constexpr KeyEvent PgDn{0, 81};
inline constexpr KeyEvent Ins{0, 82};
inline constexpr KeyEvent Del{0, 83};

inline constexpr KeyEvent CtrlLeft{0, 115};
inline constexpr KeyEvent CtrlRight{0, 116};
inline constexpr KeyEvent CtrlEnd{0, 117};
inline constexpr KeyEvent CtrlPgDn{0, 118};
inline constexpr KeyEvent CtrlHome{0, 119};
inline constexpr KeyEvent CtrlPgUp{0, 132};
inline constexpr KeyEvent F11{0, 133};
inline constexpr KeyEvent F12{0, 134};

// F1..F10 and their Shift, Ctrl and Alt forms; n from 1 to 10.
constexpr KeyEvent F(int n) {
  return {0, static_cast<std::uint8_t>(58 + n)};
}
constexpr KeyEvent ShiftF(int n) {
  return {0, static_cast<std::uint8_t>(83 + n)};
}
constexpr KeyEvent CtrlF(int n) {
  return {0, static_cast<std::uint8_t>(93 + n)};
}
constexpr KeyEvent AltF(int n) {
  return {0, static_cast<std::uint8_t>(103 + n)};
}

// The scan code of a letter key on the PC keyboard ('A'..'Z' or 'a'..'z'), 0 for others.
constexpr std::uint8_t LetterScan(char c) {
  constexpr std::uint8_t scans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'a' && c <= 'z') return scans[c - 'a'];
  if (c >= 'A' && c <= 'Z') return scans[c - 'A'];
  return 0;
}
// Alt+letter: character code 0 and the letter's scan code.
constexpr KeyEvent Alt(char letter) {
  return {0, LetterScan(letter)};
}
// Alt+1..Alt+9 and Alt+0 (digit '0' gives scan 129).
constexpr KeyEvent AltDigit(char d) {
  return {0, static_cast<std::uint8_t>(d == '0' ? 129 : 119 + (d - '0'))};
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
