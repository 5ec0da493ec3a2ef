#include "capture/capture_parser.h"

#include <algorithm>

namespace quarnel {

namespace {

constexpr std::size_t kNumberFirst = 7;  // column 8, counted from 0
constexpr std::size_t kNumberEnd = 11;   // the sector line is cut after column 11
constexpr std::size_t kNameFirst = 7;    // column 8
constexpr std::size_t kWarpFirst = 16;   // column 17
constexpr int kWarpDigits = 4;
constexpr std::size_t kWarpGap = 2;  // characters between two warp numbers

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A signed decimal or "$" hexadecimal number after leading spaces; 0 when the text is
// empty or holds anything else. The text is at most four characters, so it cannot
// overflow.
int NumberValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return 0;
  int value = 0;
  for (; i < text.size(); ++i) {
    const int digit = base == 16 ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) return 0;
    value = value * base + digit;
  }
  return negative ? -value : value;
}

// The port's name: from column 8 up to the first comma, at most 15 characters, no further
// than the line (empty when it has fewer than 8).
std::string_view PortNameIn(std::string_view line) {
  if (line.size() <= kNameFirst) return {};
  const std::string_view from_name = line.substr(kNameFirst, kPortNameCapacity);
  // At most 15 characters: looked through inline rather than with a library call.
  const auto comma = std::find(from_name.begin(), from_name.end(), ',');
  return from_name.substr(0, static_cast<std::size_t>(comma - from_name.begin()));
}

// The port's class: the line's last character as read, trailing spaces included; a digit
// 0 to 3 is that class, anything else class 0.
std::uint8_t PortClassIn(std::string_view line) {
  const char last = line.back();
  return (last >= '0' && last <= '3') ? static_cast<std::uint8_t>(last - '0') : 0;
}

// The value of the first four digits of the run of digits at column `at` (0 for no run);
// `at` moves past the whole run.
int DigitRunValue(std::string_view line, std::size_t& at) {
  int value = 0;
  for (int digits = 0; at < line.size() && IsDigit(line[at]); ++at, ++digits)
    if (digits < kWarpDigits) value = value * 10 + (line[at] - '0');
  return value;
}

}  // namespace

int SectorNumber(std::string_view line) {
  // Cutting the line's trailing spaces first changes nothing here: the number text loses
  // its own trailing spaces anyway. So only columns 8..11 are looked at, however long the
  // line.
  if (line.size() <= kNumberFirst) return 0;
  std::string_view text = line.substr(kNumberFirst, kNumberEnd - kNumberFirst);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return NumberValue(text);
}

bool IsLaterGameSectorLine(std::string_view line) {
  std::size_t at = line.find_first_not_of(' ');
  if (at == std::string_view::npos || line.substr(at, kSectorWord.size()) != kSectorWord)
    return false;
  const auto skip_spaces = [&] {
    while (at < line.size() && line[at] == ' ') ++at;
  };
  at += kSectorWord.size();
  skip_spaces();
  if (at >= line.size() || line[at] != ':') return false;
  ++at;
  skip_spaces();
  const std::size_t digits = at;
  while (at < line.size() && IsDigit(line[at])) ++at;
  return at > digits && line.substr(at, 3) == " in";
}

bool ApplyPortLine(SectorRecord& record, std::string_view line) {
  if (!HasWord(line, "Port")) return false;
  if (HasWord(line, "None")) {
    record.PortName.AssignPadded("None");
    record.PortClass = kNoPortClass;
  } else {
    record.PortName.AssignPadded(PortNameIn(line));
    record.PortClass = PortClassIn(line);
  }
  return true;
}

void ReadWarps(std::array<std::int16_t, 7>& warps, std::string_view line) {
  std::size_t column = kWarpFirst;
  for (auto& slot : warps) {
    slot = static_cast<std::int16_t>(DigitRunValue(line, column));
    if (slot == 0) return;
    column += kWarpGap;
  }
  // All seven slots hold a warp: whatever follows on the line has no slot and is ignored.
}

void SettleDisplay(SectorRecord& record, DatabaseStats& stats, CaptureTotals& totals) {
  if (record.Warps[0] == 0) {
    ++stats.SectorsWithNotAllInfo;
    ++totals.WithNotAllInfo;
    return;
  }
  record.AllInfo = 1;
  ++stats.SectorsWithAllInfo;
  ++totals.WithAllInfo;
  if (record.PortClass < 4) {
    ++stats.PortsOfClass[record.PortClass];
    ++stats.PortsTotal;
    ++totals.PortsOfClass[record.PortClass];
    ++totals.ClassifiedTotal;
  }
}

}  // namespace quarnel
