// Reading sector displays out of a capture log, apart from the screen: the rules of the
// sector, port, planet and warp lines, the merge of each display into the database, the
// run's counters and the state of the progress bar. ParseLines drives them over any line
// source with Eof() and ReadLine() (TextFile in the program, a list of lines in tests); a
// source that can look for a keyword itself (TextFile) is asked for the sector lines.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "database/database_stats.h"
#include "database/sector_record.h"

namespace quarnel {

// What one run over a log learned; 32-bit, as the program's statistics are. The lines it
// saw that hold "Sector" are counted besides, so that a log that gave no display can say
// why.
struct CaptureTotals {
  std::array<std::int32_t, 4> PortsOfClass{};  // displays made complete, by port class
  std::int32_t ClassifiedTotal = 0;            // displays made complete with a class 0..3
  std::int32_t WithAllInfo = 0;                // displays made complete
  std::int32_t WithNotAllInfo = 0;             // displays whose warp line gave no warp
  std::uint64_t SectorLines = 0;               // lines looked at for a display that hold "Sector"
  std::uint64_t CompleteSectorLines = 0;       // of those, sector lines of sectors already complete
  // Of those, lines laid out as the later game's display ("Sector  : 190 in ..."), which
  // has no number in columns 8..11.
  std::uint64_t LaterGameSectorLines = 0;
  friend bool operator==(const CaptureTotals&, const CaptureTotals&) = default;
};

// The analysis window's bar: a block every 100 lines, emptied again every 5200. The count
// is 64-bit: a log of more than 2^32 lines must not wrap it (the bar would then run past
// its restart point and over the screen).
struct BarProgress {
  static constexpr std::uint64_t kLinesPerBlock = 100;
  static constexpr std::uint64_t kLinesPerBar = 5200;

  enum class Step { Nothing, Block, Restart };

  std::uint64_t LineCount = 0;  // lines read in this run
  std::int16_t BarColumn = 0;   // blocks drawn since the bar was last emptied
  std::uint64_t RestartPoint = kLinesPerBar;

  // Counts one line and says what the bar needs: after Block, the new block belongs at
  // bar offset BarColumn - 1; after Restart, the bar is empty again. Inline: it runs for
  // every line of the log.
  Step CountLine() {
    ++LineCount;
    if (LineCount < RestartPoint) {
      if (LineCount % kLinesPerBlock != 0) return Step::Nothing;
      ++BarColumn;
      return Step::Block;
    }
    BarColumn = 0;
    RestartPoint += kLinesPerBar;
    return Step::Restart;
  }

  // Counts `lines` lines as that many CountLine calls would, calling draw(step) for each
  // one that needs the bar drawn, in order; the lines between are added at once.
  template <class Draw>
  void CountLines(std::size_t lines, Draw&& draw) {
    while (lines > 0) {
      const std::uint64_t quiet = QuietLines();
      if (lines <= quiet) {
        LineCount += lines;
        return;
      }
      LineCount += quiet;
      lines -= quiet + 1;
      if (const Step step = CountLine(); step != Step::Nothing) draw(step);
    }
  }

  // How many of the next CountLine calls return Nothing: those before the next multiple of
  // 100 and before the restart point.
  std::uint64_t QuietLines() const {
    const std::uint64_t to_block = kLinesPerBlock - 1 - LineCount % kLinesPerBlock;
    const std::uint64_t to_restart = RestartPoint > LineCount ? RestartPoint - LineCount - 1 : 0;
    return std::min(to_block, to_restart);
  }
};

// True when word occurs in line, exact case. Inline, eight places at a time: the lines of
// a display are short and searched for a known word each, so the words' lengths are known
// where it is called and a library search would cost more in its call than in its work.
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

// The sector number of a sector line: columns 8..11 of the line without its trailing
// spaces, as a signed decimal or "$" hexadecimal number after leading spaces; 0 for
// anything else.
int SectorNumber(std::string_view line);

// The same, inline for the usual line: at least 11 characters, columns 8..11 one run of
// decimal digits with nothing but spaces around it, read as four bytes at once without a
// branch; any other line goes to SectorNumber.
inline int QuickSectorNumber(std::string_view line) {
  if (line.size() < 11) return SectorNumber(line);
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
  if ((digits | spaces) != kHigh || digits == 0) return SectorNumber(line);
  // The digits must stand together: their bytes, from the first, are 1, 101, 10101 or 1010101
  // (hexadecimal), which times FF is one less than a power of two.
  const std::uint32_t run = digits >> std::countr_zero(digits);
  const std::uint64_t filled = std::uint64_t{run} * 0xFF + 1;
  if ((filled & (filled - 1)) != 0) return SectorNumber(line);
  // The digit values in their bytes, moved so the last digit is in the highest byte; the
  // spaces before become leading zeros.
  const std::uint32_t digit_bytes = (digits >> 7) * 0xFF;
  std::uint32_t values = (x & digit_bytes) - (0x30303030u & digit_bytes);
  values <<= std::countl_zero(digits);
  const std::uint32_t pairs = (values * 10 + (values >> 8)) & 0x00FF00FFu;
  return static_cast<int>((pairs & 0xFF) * 100 + (pairs >> 16));
}

// True for a line laid out as the later game's sector display: "Sector", a colon between
// spaces, a number and " in" ("Sector  : 190 in uncharted space.").
bool IsLaterGameSectorLine(std::string_view line);

// True for a density-scan line ("Sector  2921  ==>  1500  Warps : 2 ..."): its text after
// the sector number holds "==>". It reads as a sector line but begins no display.
inline bool IsDensityScanLine(std::string_view line) {
  constexpr std::size_t kAfterNumber = 11;  // the number stands in columns 8..11
  return line.size() > kAfterNumber && HasWord(line.substr(kAfterNumber), "==>");
}

// Takes a port line into the record when it holds "Port" (true then); otherwise the
// stored class and name stay.
bool ApplyPortLine(SectorRecord& record, std::string_view line);

// Reads the warps from column 17 into the slots; slots after a terminating 0 keep what
// they held.
void ReadWarps(std::array<std::int16_t, 7>& warps, std::string_view line);

// Decides completeness by the first warp and counts the display in stats and totals alike:
// a complete one with its port class, an incomplete one as with not all info (each time it
// is read, also when a later display completes it).
void SettleDisplay(SectorRecord& record, DatabaseStats& stats, CaptureTotals& totals);

template <class T>
concept LineSource = requires(T log) {
  { log.Eof() } -> std::convertible_to<bool>;
  { log.ReadLine() } -> std::convertible_to<std::string_view>;
};

// A line source that marks the lines holding a keyword as it reads them, and can pass
// over lines without it (returning how many) as if they had been read. One that can also
// pass a number of lines without handing them out (SkipLines) is asked to for the lines of
// a display that nothing is taken from.
template <class T>
concept KeywordLineSource = LineSource<T> && requires(T log, std::string_view word) {
  log.SetKeyword(word);
  { log.LineHasKeyword() } -> std::convertible_to<bool>;
  { log.SkipLinesWithoutKeyword() } -> std::convertible_to<std::size_t>;
};

template <class T>
concept SectorStorage = requires(T store, int sector, const SectorRecord& record) {
  { store.ReadSector(sector) } -> std::convertible_to<SectorRecord>;
  store.WriteSector(sector, record);
};

// A store that tells a complete sector without a copy of its record: most sector lines of
// a long log are of sectors already complete.
template <class T>
concept CompletenessStorage = SectorStorage<T> && requires(const T store, int sector) {
  { store.IsComplete(sector) } -> std::convertible_to<bool>;
};

inline constexpr std::string_view kSectorWord = "Sector";

// The lines ParseLines has read and not yet counted. A counter that takes many lines at
// once is told of them in one call before the next record is written, at the end and on an
// error: it then sees every line before each write, as counting line by line would show
// it (its bar, and the flushes it makes, fall between the same writes), without a call for
// every line. A counter of one line at a time is called for each line at once.
template <class CountLine>
class LineTally {
 public:
  static constexpr bool kBulk = std::invocable<CountLine&, std::size_t>;

  explicit LineTally(CountLine& countLine) : countLine_(countLine) {}

  void Add(std::size_t lines = 1) {
    if constexpr (kBulk) {
      owed_ += lines;
    } else {
      for (; lines > 0; --lines) countLine_();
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
  CountLine& countLine_;
  std::size_t owed_ = 0;
};

namespace capture_detail {

template <LineSource Log, SectorStorage Store, class CountLine>
void ParseAllLines(Log& log, Store& store, DatabaseStats& stats, CaptureTotals& totals,
                   LineTally<CountLine>& tally) {
  // Lines after the sector line up to the warp line, without and with a planet line.
  constexpr std::size_t kSkippedBeforeWarps = 3;
  while (!log.Eof()) {
    if constexpr (KeywordLineSource<Log>) {
      // Lines without "Sector" are only counted; those passed here were not at the end.
      tally.Add(log.SkipLinesWithoutKeyword());
      if (log.Eof()) break;
    }
    tally.Add();
    const std::string_view line = log.ReadLine();
    if constexpr (KeywordLineSource<Log>) {
      if (!log.LineHasKeyword()) continue;
    } else {
      if (!HasWord(line, kSectorWord)) continue;
    }
    ++totals.SectorLines;
    const int sector = QuickSectorNumber(line);
    // Numbers above the last sector have no record: such a line is no display either.
    if (sector < 1 || sector > kSectorCount) {
      if (IsLaterGameSectorLine(line)) ++totals.LaterGameSectorLines;
      continue;
    }
    // A sector already complete consumes only its line, whatever it is: most sector lines
    // of a long log are such, so the density-scan shape is looked for after.
    if constexpr (CompletenessStorage<Store>) {
      if (store.IsComplete(sector)) {
        ++totals.CompleteSectorLines;
        continue;
      }
    }
    if (IsDensityScanLine(line)) continue;
    SectorRecord record = store.ReadSector(sector);
    if (record.AllInfo != 0) {
      ++totals.CompleteSectorLines;
      continue;
    }

    tally.Add();
    ApplyPortLine(record, log.ReadLine());
    tally.Add();
    const std::size_t skipped = kSkippedBeforeWarps + (HasWord(log.ReadLine(), "Planet") ? 1 : 0);
    // Counted one by one, each line is counted just before it is read.
    if constexpr (LineTally<CountLine>::kBulk && requires { log.SkipLines(std::size_t{1}); }) {
      tally.Add(skipped);
      log.SkipLines(skipped);
    } else {
      for (std::size_t i = 0; i < skipped; ++i) {
        tally.Add();
        log.ReadLine();
      }
    }
    tally.Add();
    ReadWarps(record.Warps, log.ReadLine());
    SettleDisplay(record, stats, totals);
    tally.Settle();
    store.WriteSector(sector, record);
  }
}

}  // namespace capture_detail

// Reads the log to its end and merges every display of a sector that is not yet complete.
// countLine is called once before each line is read, also for the empty lines read past
// the end inside a display. When it also takes a number of lines, the lines are counted in
// bulk instead: all those read since the last record was written, with one call before the
// next is written, at the end and before an error goes on. A KeywordLineSource is left
// looking for "Sector".
template <LineSource Log, SectorStorage Store, class CountLine>
void ParseLines(Log& log, Store& store, DatabaseStats& stats, CaptureTotals& totals,
                CountLine&& countLine) {
  if constexpr (KeywordLineSource<Log>) log.SetKeyword(kSectorWord);
  LineTally<std::remove_reference_t<CountLine>> tally(countLine);
  try {
    capture_detail::ParseAllLines(log, store, stats, totals, tally);
  } catch (...) {
    tally.Settle();  // the lines read before the error were counted
    throw;
  }
  tally.Settle();
}

}  // namespace quarnel
