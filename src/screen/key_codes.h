// Keys by name, in the two forms the program reads them: the scan codes of the PC keyboard
// (what ReadRawKey gives after the 0 of an extended key, and the second half of every
// KeyEvent), and the one-byte codes of NextKey (characters as themselves, an extended key as
// 128 + its scan code, the mouse as 128..133). The NextKey codes of extended keys are built
// from the scan codes, so each number is written down once.
#pragma once

#include <cstdint>

namespace quarnel {

// ---- scan codes -------------------------------------------------------------------------

inline constexpr std::uint8_t kScanEscape = 1;
inline constexpr std::uint8_t kScanBackspace = 14;
inline constexpr std::uint8_t kScanTab = 15;  // Shift+Tab too
inline constexpr std::uint8_t kScanEnter = 28;
inline constexpr std::uint8_t kScanSpace = 57;
inline constexpr std::uint8_t kScanF1 = 59;  // F1..F10: 59..68
inline constexpr std::uint8_t kScanHome = 71;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanPgUp = 73;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanEnd = 79;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanPgDn = 81;
inline constexpr std::uint8_t kScanIns = 82;
inline constexpr std::uint8_t kScanDel = 83;
inline constexpr std::uint8_t kScanShiftF1 = 84;  // Shift+F1..F10: 84..93
inline constexpr std::uint8_t kScanCtrlF1 = 94;   // Ctrl+F1..F10: 94..103
inline constexpr std::uint8_t kScanAltF1 = 104;   // Alt+F1..F10: 104..113
inline constexpr std::uint8_t kScanCtrlLeft = 115;
inline constexpr std::uint8_t kScanCtrlRight = 116;
inline constexpr std::uint8_t kScanCtrlEnd = 117;
inline constexpr std::uint8_t kScanCtrlPgDn = 118;
inline constexpr std::uint8_t kScanCtrlHome = 119;
inline constexpr std::uint8_t kScanAlt1 = 120;  // Alt+1..Alt+9: 120..128
inline constexpr std::uint8_t kScanAlt0 = 129;
inline constexpr std::uint8_t kScanCtrlPgUp = 132;
inline constexpr std::uint8_t kScanF11 = 133;
inline constexpr std::uint8_t kScanF12 = 134;

// The scan code of a letter key ('A'..'Z' or 'a'..'z'), 0 for any other character.
constexpr std::uint8_t LetterScan(char c) {
  constexpr std::uint8_t scans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'a' && c <= 'z') return scans[c - 'a'];
  if (c >= 'A' && c <= 'Z') return scans[c - 'A'];
  return 0;
}

// ReadRawKey's answer for an extended key: its scan code comes with the next call.
inline constexpr std::uint8_t kExtendedKey = 0;

// ---- NextKey codes ----------------------------------------------------------------------

// The NextKey code of an extended key that NextKey passes on.
constexpr std::uint8_t ExtendedCode(int scan) {
  return static_cast<std::uint8_t>(128 + scan);
}

// Ordinary keys: their character codes, which ReadRawKey gives as well.
inline constexpr std::uint8_t kCtrlBreak = 3;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEscape = 27;
inline constexpr std::uint8_t kSpace = 32;

// The mouse: the pointer moved one way, or a button pressed alone.
inline constexpr std::uint8_t kMouseUp = 128;
inline constexpr std::uint8_t kMouseDown = 129;
inline constexpr std::uint8_t kMouseLeft = 130;
inline constexpr std::uint8_t kMouseRight = 131;
inline constexpr std::uint8_t kRightButton = 132;
inline constexpr std::uint8_t kLeftButton = 133;

// Extended keys.
inline constexpr std::uint8_t kShiftTab = ExtendedCode(kScanTab);
inline constexpr std::uint8_t kAltD = ExtendedCode(LetterScan('D'));
inline constexpr std::uint8_t kF1 = ExtendedCode(kScanF1);
inline constexpr std::uint8_t kF10 = ExtendedCode(kScanF1 + 9);
inline constexpr std::uint8_t kHome = ExtendedCode(kScanHome);
inline constexpr std::uint8_t kUp = ExtendedCode(kScanUp);
inline constexpr std::uint8_t kPgUp = ExtendedCode(kScanPgUp);
inline constexpr std::uint8_t kLeft = ExtendedCode(kScanLeft);
inline constexpr std::uint8_t kRight = ExtendedCode(kScanRight);
inline constexpr std::uint8_t kEnd = ExtendedCode(kScanEnd);
inline constexpr std::uint8_t kDown = ExtendedCode(kScanDown);
inline constexpr std::uint8_t kPgDn = ExtendedCode(kScanPgDn);
inline constexpr std::uint8_t kIns = ExtendedCode(kScanIns);
inline constexpr std::uint8_t kDel = ExtendedCode(kScanDel);
inline constexpr std::uint8_t kCtrlLeft = ExtendedCode(kScanCtrlLeft);
inline constexpr std::uint8_t kCtrlRight = ExtendedCode(kScanCtrlRight);
inline constexpr std::uint8_t kCtrlEnd = ExtendedCode(kScanCtrlEnd);
inline constexpr std::uint8_t kCtrlPgDn = ExtendedCode(kScanCtrlPgDn);
inline constexpr std::uint8_t kCtrlHome = ExtendedCode(kScanCtrlHome);

}  // namespace quarnel
