// The sixteen colours of the PC text screen by name, numbered as the display adapter
// numbers them: a foreground may be any of the sixteen, a background one of the first eight.
#pragma once

#include <cstdint>

namespace quarnel {

enum Colour : std::uint8_t {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGray,
  kDarkGray,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};

// Added to an attribute byte, makes its text blink.
inline constexpr std::uint8_t kBlink = 128;

}  // namespace quarnel
