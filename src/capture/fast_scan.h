// The byte-level speed tricks under the capture rules (capture_parser.h). The rules read as
// plainly as a line at a time; these are the ways they are run quickly. Each must give what
// the plain rule beside it gives, for every input (fast_scan_test.cpp compares them):
//
// - HasWord, the keyword search: equals `line.find(word) != npos`. The lines of a display
//   are short and each is searched for one known word, so a library search would cost more
//   in its call than in its work; this one looks at eight places at a time in one 64-bit
//   word (SWAR).
//
// - UsualSectorNumber, the sector number of the usual sector line: when it answers (not
//   kNotUsual), it answers as SectorNumber does; it answers for every line of at least 11
//   characters whose columns 8..11 are one run of decimal digits among spaces, reading the four
//   bytes at once without a branch. Any other line is left to SectorNumber.
//
// - CountedLines, the log as the parser walks it: equals reading every line with ReadLine,
//   calling the line counter once before each read, and testing each line for the keyword
//   with HasWord. A log that marks its keyword's lines itself (TextFile) passes over the
//   lines without it in bulk; a counter that takes a number of lines is told of them in one
//   call when the parser settles, not once a line; and such a counter with a log that can
//   pass lines unread has the skipped lines of a display passed without handing them out.
//
// - KnownComplete: whether the store can tell at once that a sector is complete, without a
//   copy of its record (most sector lines of a long log are of sectors already complete).
//   False means only "read the record to know".
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quarnel {

inline bool HasWord(std::string_view line, std::string_view word) {
  const std::size_t size = word.size();
  if (size == 0) return true;
  if (size > line.size()) return false;
  const std::size_t starts = line.size() - size + 1;
  const auto matches = [&](std::size_t at) {
    return std::memcmp(line.data() + at, word.data(), size) == 0;
  };
  std::size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = kOnes * 0x80;
    const std::uint64_t first = kOnes * static_cast<unsigned char>(word.front());
    for (; at + 8 <= starts; at += 8) {
      std::uint64_t x;
      std::memcpy(&x, line.data() + at, sizeof x);
      x ^= first;
      // The high bit of each byte that may be the word's first character: every one that
      // is, and perhaps some above one that is; each is checked.
      for (std::uint64_t hits = (x - kOnes) & ~x & kHighs; hits != 0; hits &= hits - 1)
        if (matches(at + static_cast<std::size_t>(std::countr_zero(hits)) / 8)) return true;
    }
  }
  for (; at < starts; ++at)
    if (line[at] == word.front() && matches(at)) return true;
  return false;
}

// The usual reading gives no number below 0: kNotUsual says "ask SectorNumber".
inline constexpr int kNotUsual = -1;

inline int UsualSectorNumber(std::string_view line) {
  if (line.size() < 11) return kNotUsual;
  std::uint32_t x;  // column 8 in the lowest byte
  std::memcpy(&x, line.data() + 7, sizeof x);
  constexpr std::uint32_t kHigh = 0x80808080u, kLow7 = 0x7F7F7F7Fu;
  const std::uint32_t low7 = x & kLow7;
  // High bit of each byte: "0" or above, above "9", a space.
  const std::uint32_t from_zero = (low7 + 0x50505050u) & kHigh;
  const std::uint32_t above_nine = (low7 + 0x46464646u) & kHigh;
  const std::uint32_t digits = from_zero & ~above_nine & ~x & kHigh;
  const std::uint32_t off_space = x ^ 0x20202020u;
  const std::uint32_t spaces = ~(((off_space & kLow7) + kLow7) | off_space | kLow7);
  if ((digits | spaces) != kHigh || digits == 0) return kNotUsual;
  // The digits must stand together: their bytes, from the first, are 1, 101, 10101 or 1010101
  // (hexadecimal), which times FF is one less than a power of two.
  const std::uint32_t run = digits >> std::countr_zero(digits);
  const std::uint64_t filled = std::uint64_t{run} * 0xFF + 1;
  if ((filled & (filled - 1)) != 0) return kNotUsual;
  // The digit values in their bytes, moved so the last digit is in the highest byte; the
  // spaces before become leading zeros.
  const std::uint32_t digit_bytes = (digits >> 7) * 0xFF;
  std::uint32_t values = (x & digit_bytes) - (0x30303030u & digit_bytes);
  values <<= std::countl_zero(digits);
  const std::uint32_t pairs = (values * 10 + (values >> 8)) & 0x00FF00FFu;
  return static_cast<int>((pairs & 0xFF) * 100 + (pairs >> 16));
}

template <class Store>
bool KnownComplete(const Store& store, int sector) {
  if constexpr (requires {
                  { store.IsComplete(sector) } -> std::convertible_to<bool>;
                })
    return store.IsComplete(sector);
  else
    return false;
}

// A log that marks the lines holding its keyword as it reads them, and can pass over lines
// without it (returning how many) as if they had been read.
template <class Log>
concept KeywordMarkingLog = requires(Log log, std::string_view word) {
  log.SetKeyword(word);
  { log.LineHasKeyword() } -> std::convertible_to<bool>;
  { log.SkipLinesWithoutKeyword() } -> std::convertible_to<std::size_t>;
};

// The log read for one keyword, each line counted before it is read. Lines counted in bulk
// are owed until Settle: the parser settles before each record it writes, at the end and
// on an error, so the counter sees every line before each write (its bar, and the flushes
// it makes, fall between the same writes as counting line by line would put them).
template <class Log, class CountLine>
class CountedLines {
 public:
  CountedLines(Log& log, CountLine& countLine, std::string_view keyword)
      : log_(log), countLine_(countLine), keyword_(keyword) {
    if constexpr (kMarksKeyword) log_.SetKeyword(keyword);
  }

  // Reads the log to its end, calling handle(line) for each line that holds the keyword.
  // The lines handle reads (with Read and Skip) are not looked at for the keyword.
  template <class Handle>
  void ForEachLineWithKeyword(Handle&& handle) {
    while (!log_.Eof()) {
      if constexpr (kMarksKeyword) {
        // Lines without the keyword are only counted; those passed here were not at the end.
        Count(log_.SkipLinesWithoutKeyword());
        if (log_.Eof()) break;
      }
      const std::string_view line = Read();
      if (HoldsKeyword(line)) handle(line);
    }
  }

  std::string_view Read() {
    Count(1);
    return log_.ReadLine();
  }

  void Skip(std::size_t lines) {
    if constexpr (kBulk && requires { log_.SkipLines(lines); }) {
      Count(lines);
      log_.SkipLines(lines);
    } else {
      for (; lines > 0; --lines) Read();
    }
  }

  void Settle() {
    if constexpr (kBulk) {
      if (owed_ == 0) return;
      const std::size_t lines = owed_;
      owed_ = 0;
      countLine_(lines);
    }
  }

 private:
  static constexpr bool kMarksKeyword = KeywordMarkingLog<Log>;
  static constexpr bool kBulk = std::invocable<CountLine&, std::size_t>;

  bool HoldsKeyword(std::string_view line) const {
    if constexpr (kMarksKeyword)
      return log_.LineHasKeyword();
    else
      return HasWord(line, keyword_);
  }

  void Count(std::size_t lines) {
    if constexpr (kBulk) {
      owed_ += lines;
    } else {
      for (; lines > 0; --lines) countLine_();
    }
  }

  Log& log_;
  CountLine& countLine_;
  std::string_view keyword_;
  std::size_t owed_ = 0;
};

}  // namespace quarnel
