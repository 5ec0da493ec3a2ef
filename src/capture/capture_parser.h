// Reading sector displays out of a capture log, apart from the screen: the rules of the
// sector, port, planet and warp lines, the merge of each display into the database, the
// run's counters and the state of the progress bar. ParseLines drives them over any line
// source with Eof() and ReadLine() (TextFile in the program, a list of lines in tests).
// The byte-level ways these rules are run quickly (the word search, the quick sector
// number, the bulk walk over the log) are in fast_scan.h, each beside the rule it equals.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "capture/fast_scan.h"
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

// --- the line rules ----------------------------------------------------------------------
// Keywords are found anywhere in a line, with exact case (HasWord, fast_scan.h). Columns
// count from 1.

// The sector number of a sector line: columns 8..11 of the line without its trailing
// spaces, as a signed decimal or "$" hexadecimal number after leading spaces; 0 for
// anything else.
int SectorNumber(std::string_view line);

// The same, the usual line read at once.
inline int QuickSectorNumber(std::string_view line) {
  const int usual = UsualSectorNumber(line);
  return usual != kNotUsual ? usual : SectorNumber(line);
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

// True for a planet line that holds "Planet": the warp line then comes one line later.
inline bool IsPlanetLine(std::string_view line) {
  return HasWord(line, "Planet");
}

// Reads the warps from column 17 into the slots; slots after a terminating 0 keep what
// they held.
void ReadWarps(std::array<std::int16_t, 7>& warps, std::string_view line);

// Decides completeness by the first warp and counts the display in stats and totals alike:
// a complete one with its port class, an incomplete one as with not all info (each time it
// is read, also when a later display completes it).
void SettleDisplay(SectorRecord& record, DatabaseStats& stats, CaptureTotals& totals);

// --- a display ----------------------------------------------------------------------------

// A log read a line at a time: TextFile, or a list of lines in tests.
template <class T>
concept LineSource = requires(T log) {
  { log.Eof() } -> std::convertible_to<bool>;
  { log.ReadLine() } -> std::convertible_to<std::string_view>;
};

// The database as the parser reads and writes it: one sector's record at a time, by number.
template <class T>
concept SectorStorage = requires(T store, int sector, const SectorRecord& record) {
  { store.ReadSector(sector) } -> std::convertible_to<SectorRecord>;
  store.WriteSector(sector, record);
};

inline constexpr std::string_view kSectorWord = "Sector";

// The lines of a display after its sector line, by their places: the port line, the planet
// line, three lines skipped (four after a planet line), the warp line.
template <class Lines>
void ReadDisplay(Lines& lines, SectorRecord& record) {
  ApplyPortLine(record, lines.Read());
  const bool planet = IsPlanetLine(lines.Read());
  lines.Skip(planet ? 4 : 3);
  ReadWarps(record.Warps, lines.Read());
}

// A sector line begins a display when its number names a sector that is not yet complete;
// otherwise it consumes only itself. A display is merged into the sector's record and
// written back.
template <class Lines, SectorStorage Store>
void ParseSectorLine(std::string_view line, Lines& lines, Store& store, DatabaseStats& stats,
                     CaptureTotals& totals) {
  ++totals.SectorLines;
  const int sector = QuickSectorNumber(line);
  // Numbers above the last sector have no record: such a line is no display either.
  if (sector < 1 || sector > kSectorCount) {
    if (IsLaterGameSectorLine(line)) ++totals.LaterGameSectorLines;
    return;
  }
  // Complete sectors are told apart before the density-scan shape is looked for: most
  // sector lines of a long log are theirs.
  if (KnownComplete(store, sector)) {
    ++totals.CompleteSectorLines;
    return;
  }
  if (IsDensityScanLine(line)) return;
  SectorRecord record = store.ReadSector(sector);
  if (record.AllInfo != 0) {
    ++totals.CompleteSectorLines;
    return;
  }
  ReadDisplay(lines, record);
  SettleDisplay(record, stats, totals);
  lines.Settle();  // the line counter has seen every line before the record is written
  store.WriteSector(sector, record);
}

// Reads the log to its end and merges every display of a sector that is not yet complete;
// every line that holds "Sector" is a sector line. countLine is called once before each
// line is read, also for the empty lines read past the end inside a display. When it also
// takes a number of lines, the lines are counted in bulk instead: all those read since the
// last record was written, with one call before the next is written, at the end and before
// an error goes on. A log that marks its keyword's lines (TextFile) is left looking for
// "Sector".
template <LineSource Log, SectorStorage Store, class CountLine>
void ParseLines(Log& log, Store& store, DatabaseStats& stats, CaptureTotals& totals,
                CountLine&& countLine) {
  CountedLines<Log, std::remove_reference_t<CountLine>> lines(log, countLine, kSectorWord);
  try {
    lines.ForEachLineWithKeyword(
        [&](std::string_view line) { ParseSectorLine(line, lines, store, stats, totals); });
  } catch (...) {
    lines.Settle();  // the lines read before the error were counted
    throw;
  }
  lines.Settle();
}

}  // namespace quarnel
