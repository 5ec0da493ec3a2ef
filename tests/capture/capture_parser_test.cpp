// The line rules of a sector display and their merge into the database, without a screen.
#include "capture/capture_parser.h"

#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "capture/database_file_store.h"
#include "capture_fixtures.h"
#include "platform/text_file.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

using test::Display;
using test::Join;
using test::kWarpLead;
using test::ListLog;
using test::MemoryStore;
using test::Padded;

// --- keywords ----------------------------------------------------------------------------

// The search looks at eight places at a time: words at every place around those steps, cut
// off at the line's end, after a false start and with first characters all around.
TEST(HasWord, FindsAWordWhereverItStands) {
  std::mt19937 random(11);
  const std::string_view words[] = {"Port", "None", "Planet", "Sector", "P", "PP"};
  const std::string_view alphabet = "PPPortNnoePlanetSecr \xff\x80";
  int found = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string line(random() % 40, ' ');
    for (char& c : line) c = alphabet[random() % alphabet.size()];
    for (std::string_view word : words) {
      SCOPED_TRACE(line + " / " + std::string(word));
      const bool expected = line.find(word) != std::string::npos;
      EXPECT_EQ(HasWord(line, word), expected);
      found += expected;
    }
  }
  EXPECT_GT(found, 20000) << "the words were found often enough to test the finding";
  EXPECT_TRUE(HasWord("", ""));
  EXPECT_FALSE(HasWord("Por", "Port"));
  EXPECT_TRUE(HasWord(std::string(250, 'x') + "Port", "Port"));
}

// --- the sector number -------------------------------------------------------------------

TEST(SectorNumber, TakesColumnsEightToEleven) {
  const std::pair<std::string, int> cases[] = {
      {"Sector 123 in uncharted space", 123},
      {"Sector 4000", 4000},
      {"Sector   12", 12},    // leading spaces inside the columns
      {"Sector 12    ", 12},  // trailing spaces of the line do not count
      {"Sector $7B", 123},    // hexadecimal
      {"Sector $7b", 123},
      {"Sector +7", 7},
      {"Sector -5", -5},  // negative: the parser passes it over
      {"Sector 0", 0},
      {"Sector 4001", 4001},   // above the last sector: the parser passes it over
      {"Sector 12345", 1234},  // the line is cut after column 11
      {"Sector 12ab", 0},
      {"Sector 1 x", 0},            // a digit, a space and a letter within column 11
      {"Sector 12 : Fedspace", 0},  // anything but spaces up to column 11
      {"Sector 1 2", 0},
      {"Sector $", 0},
      {"Sector -", 0},
      {"Sector $7G", 0},
      {"Sector", 0},
      {"Sector ", 0},
      {"  Sector 5", 0},  // the number has to stand in columns 8..11
      {"Sector:12", 12},  // column 7 may hold anything
  };
  for (const auto& [line, number] : cases) {
    EXPECT_EQ(SectorNumber(line), number) << line;
    EXPECT_EQ(QuickSectorNumber(line), number) << line;
  }
}

// The inline reading of the usual line agrees with the rule on every four characters in
// columns 8..11 drawn from digits, spaces, signs, "$", letters, NUL and bytes above 127, on
// lines that end after column 11 and lines that go on.
TEST(SectorNumber, TheQuickReadingAgreesWithTheRule) {
  const char alphabet[] = {'0', '1', '5', '9', ' ',  '+',    '-',    '$',
                           'a', 'F', '/', ':', '\0', '\x80', '\xB9', '\xFF'};
  std::string line = "Sector 1234";
  for (char a : alphabet)
    for (char b : alphabet)
      for (char c : alphabet)
        for (char d : alphabet) {
          line.resize(11);
          line[7] = a, line[8] = b, line[9] = c, line[10] = d;
          ASSERT_EQ(QuickSectorNumber(line), SectorNumber(line)) << '"' << line << '"';
          line += "  in space";
          ASSERT_EQ(QuickSectorNumber(line), SectorNumber(line)) << '"' << line << '"';
        }
}

// --- the port line ------------------------------------------------------------------------

TEST(PortLine, ClassAndName) {
  struct Case {
    std::string line;
    int port_class;
    std::string name;
  };
  const Case cases[] = {
      {"Port : Alpha Cent, Class 2", 2, "Alpha Cent"},
      {"Port : Rigel, Class 2  ", 0, "Rigel"},  // trailing spaces: the last character
      {"Port : Rigel, Class 4", 0, "Rigel"},
      {"Port : Rigel, Class 9", 0, "Rigel"},
      {"Port : Rigel, Class 0", 0, "Rigel"},
      {"Port : Rigel, Class 3", 3, "Rigel"},
      {"Port : Rigel, Class x", 0, "Rigel"},
      {"Port : ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, "ABCDEFGHIJKLMNO"},  // no comma: columns 8..22
      {"Port : ABCDEFGHIJKLMNOPQ, 1", 1, "ABCDEFGHIJKLMNO"},        // at most 15 characters
      {"Port : Ab", 0, "Ab"},                                       // the name ends with the line
      {"Port 3", 3, ""},                                            // shorter than 8: blank name
      {"Port : ", 0, ""},
      {"Port : , 1", 1, ""},                      // comma in column 8
      {"Port,  Alpha Cent, 1", 1, "Alpha Cent"},  // a comma before column 8 is not the end
      {"Port : Nonesuch, Class 2", 4, "None"},    // "None" inside a word
      {"Port : Rigel, None, Class 1", 4, "None"},
      {"None, Port", 4, "None"},
  };
  for (const auto& c : cases) {
    SectorRecord record;
    EXPECT_TRUE(ApplyPortLine(record, c.line)) << c.line;
    EXPECT_EQ(record.PortClass, c.port_class) << c.line;
    EXPECT_EQ(record.PortName, Padded(c.name)) << c.line;
  }
}

TEST(PortLine, WithoutPortKeepsTheStoredPort) {
  for (std::string line :
       {"Planets : Terra", "port : Rigel, Class 2", "PORT : Rigel, 2", "None", ""}) {
    SectorRecord record;
    record.PortClass = 2;
    record.PortName = Padded("Old Port");
    EXPECT_FALSE(ApplyPortLine(record, line)) << line;
    EXPECT_EQ(record.PortClass, 2) << line;
    EXPECT_EQ(record.PortName, Padded("Old Port")) << line;
  }
}

// --- the warp line ------------------------------------------------------------------------

TEST(WarpLine, RunsOfDigitsFromColumnSeventeen) {
  using Warps = std::array<std::int16_t, 7>;
  const Warps stored = {9, 9, 9, 9, 9, 9, 9};
  struct Case {
    std::string warps;  // from column 17
    Warps expected;
  };
  const Case cases[] = {
      {"45, 67, 300", {45, 67, 300, 0, 9, 9, 9}},  // the slots after the 0 keep their values
      {"45->67->300", {45, 67, 300, 0, 9, 9, 9}},  // any two characters between numbers
      {" 45, 67", {0, 9, 9, 9, 9, 9, 9}},          // a space in column 17: no warp
      {"45,  67", {45, 0, 9, 9, 9, 9, 9}},         // three characters between: the list ends
      {"12345, 67", {1234, 67, 0, 9, 9, 9, 9}},    // five digits: the first four count
      {"0045, 6", {45, 6, 0, 9, 9, 9, 9}},
      {"0, 45", {0, 9, 9, 9, 9, 9, 9}},                      // a 0 ends the list at once
      {"1, 2, 3, 4, 5, 6, 7", {1, 2, 3, 4, 5, 6, 7}},        // seven: no terminating 0
      {"1, 2, 3, 4, 5, 6, 7, 8, 9", {1, 2, 3, 4, 5, 6, 7}},  // the eighth and later ignored
      {"9999", {9999, 0, 9, 9, 9, 9, 9}},
      {"", {0, 9, 9, 9, 9, 9, 9}},
  };
  for (const auto& c : cases) {
    Warps warps = stored;
    ReadWarps(warps, kWarpLead + c.warps);
    EXPECT_EQ(warps, c.expected) << c.warps;
  }
  Warps warps = stored;
  ReadWarps(warps, "short line");
  EXPECT_EQ(warps[0], 0);
}

// --- the bar ------------------------------------------------------------------------------

TEST(BarProgress, BlockEveryHundredLinesAndRestartEveryFiftyTwoHundred) {
  BarProgress bar;
  std::vector<std::pair<std::uint64_t, int>> blocks;  // line, bar column after the block
  std::vector<std::uint64_t> restarts;
  for (int i = 0; i < 10500; ++i) {
    switch (bar.CountLine()) {
      case BarProgress::Step::Block:
        blocks.emplace_back(bar.LineCount, bar.BarColumn);
        break;
      case BarProgress::Step::Restart:
        restarts.push_back(bar.LineCount);
        break;
      case BarProgress::Step::Nothing:
        break;
    }
  }
  EXPECT_EQ(restarts, (std::vector<std::uint64_t>{5200, 10400}));
  ASSERT_EQ(blocks.size(), 51u + 51u + 1u);
  EXPECT_EQ(blocks[0], (std::pair<std::uint64_t, int>{100, 1}));
  EXPECT_EQ(blocks[50], (std::pair<std::uint64_t, int>{5100, 51}));  // the bar's last column
  EXPECT_EQ(blocks[51], (std::pair<std::uint64_t, int>{5300, 1}));   // no block at 5200
  EXPECT_EQ(blocks[102], (std::pair<std::uint64_t, int>{10500, 1}));
  EXPECT_EQ(bar.RestartPoint, 15600u);
}

// A log of more than 2^32 lines: the count goes on past 2^32 without wrapping, blocks still
// fall on every hundredth line and the bar empties at every multiple of 5200, so it never
// runs past its 51 columns.
TEST(BarProgress, CountsPastTwoToTheThirtyTwoLines) {
  constexpr std::uint64_t kStart = (std::uint64_t{1} << 32) - 250;
  BarProgress bar;  // as if kStart lines had been counted one by one
  bar.LineCount = kStart;
  bar.RestartPoint = (kStart / 5200 + 1) * 5200;
  bar.BarColumn = static_cast<std::int16_t>(kStart % 5200 / 100);
  int most_column = 0;
  std::vector<std::uint64_t> restarts;
  for (int i = 0; i < 20000; ++i) {
    const BarProgress::Step step = bar.CountLine();
    if (step == BarProgress::Step::Block) {
      EXPECT_EQ(bar.LineCount % 100, 0u) << bar.LineCount;
    }
    if (step == BarProgress::Step::Restart) restarts.push_back(bar.LineCount);
    most_column = std::max<int>(most_column, bar.BarColumn);
  }
  EXPECT_EQ(bar.LineCount, kStart + 20000);
  EXPECT_LE(most_column, 51);
  ASSERT_FALSE(restarts.empty());
  for (std::uint64_t at : restarts) EXPECT_EQ(at % 5200, 0u) << at;
  EXPECT_EQ(restarts.size(), 4u);

  // Counted in runs, the same.
  BarProgress bulk;
  bulk.LineCount = kStart;
  bulk.RestartPoint = (kStart / 5200 + 1) * 5200;
  bulk.BarColumn = static_cast<std::int16_t>(kStart % 5200 / 100);
  bulk.CountLines(20000, [](BarProgress::Step) {});
  EXPECT_EQ(bulk.LineCount, bar.LineCount);
  EXPECT_EQ(bulk.RestartPoint, bar.RestartPoint);
  EXPECT_EQ(bulk.BarColumn, bar.BarColumn);
}

// What the bar went through: each drawing step with the line and column it came at.
struct BarTrace {
  std::vector<std::tuple<BarProgress::Step, std::uint64_t, int>> steps;
  void Note(BarProgress::Step step, const BarProgress& bar) {
    steps.emplace_back(step, bar.LineCount, bar.BarColumn);
  }
};

TEST(BarProgress, CountingManyLinesAtOnceStepsAsLineByLine) {
  struct Start {
    const char* what;
    std::uint64_t lines, restart;
  };
  // From the start, just before a block and a restart, and where a 32-bit count would wrap.
  const Start starts[] = {{"fresh", 0, 5200},
                          {"before a block", 98, 5200},
                          {"before a restart", 5195, 5200},
                          {"near the wrap", UINT32_MAX - 150, UINT32_MAX - 40},
                          {"restart point wrapped", UINT32_MAX - 20, 100}};
  const std::size_t runs[] = {0, 1, 2, 99, 100, 101, 5199, 5200, 5201, 12345};
  std::mt19937 random(31);
  for (const Start& start : starts) {
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE(std::string(start.what) + ", round " + std::to_string(round));
      BarProgress bulk, single;
      bulk.LineCount = single.LineCount = start.lines;
      bulk.RestartPoint = single.RestartPoint = start.restart;
      BarTrace bulk_trace, single_trace;
      for (int call = 0; call < 20; ++call) {
        const std::size_t lines = round == 0 ? runs[call % 10] : random() % 700;
        bulk.CountLines(lines, [&](BarProgress::Step step) { bulk_trace.Note(step, bulk); });
        for (std::size_t i = 0; i < lines; ++i)
          if (const auto step = single.CountLine(); step != BarProgress::Step::Nothing)
            single_trace.Note(step, single);
        ASSERT_EQ(bulk.LineCount, single.LineCount) << "after call " << call;
      }
      EXPECT_EQ(bulk_trace.steps, single_trace.steps);
      EXPECT_EQ(bulk.BarColumn, single.BarColumn);
      EXPECT_EQ(bulk.RestartPoint, single.RestartPoint);
    }
  }
}

// A store that notes, at each write, how many lines its counter has been told of.
struct CountingStore : MemoryStore {
  const std::uint64_t* counted = nullptr;
  std::vector<std::pair<int, std::uint64_t>> counts_at_writes;
  void WriteSector(int sector, const SectorRecord& record) {
    counts_at_writes.emplace_back(sector, *counted);
    MemoryStore::WriteSector(sector, record);
  }
};

// A log whose read number `fail_at` (from 1) fails, as a file that cannot be read.
struct FailingLog : ListLog {
  std::size_t reads = 0, fail_at = 0;
  std::string_view ReadLine() {
    if (++reads == fail_at) throw std::runtime_error("read failed");
    return ListLog::ReadLine();
  }
};

// Counted in bulk, the lines reach the counter later but never past a write: before each
// record is written, at the end and when a read fails, it has been told of every line read,
// just as when it is called for each line.
TEST(ParseLines, LinesCountedInBulkAreAllCountedBeforeEachWriteAndOnAnError) {
  const std::vector<std::string> lines = Join({{"noise", "more noise"},
                                               Display(7, "Port : Vega, 2", ""),
                                               {"x"},
                                               Display(8, "Port   : None", "1, 2", true),
                                               Display(7, "Beacon", "3"),
                                               {"a", "b"}});
  for (std::size_t fail_at = 0; fail_at <= lines.size() + 2; ++fail_at) {
    SCOPED_TRACE("read " + std::to_string(fail_at) + " fails");
    struct Run {
      CountingStore store;
      std::uint64_t lines = 0;
      bool failed = false;
    } single, bulk;
    for (Run* run : {&single, &bulk}) {
      run->store.counted = &run->lines;
      FailingLog log;
      log.lines = lines;
      log.fail_at = fail_at;
      DatabaseStats stats;
      CaptureTotals totals;
      try {
        if (run == &bulk)
          ParseLines(log, run->store, stats, totals, [&](std::size_t n = 1) { run->lines += n; });
        else
          ParseLines(log, run->store, stats, totals, [&] { ++run->lines; });
      } catch (const std::runtime_error&) {
        run->failed = true;
      }
    }
    EXPECT_EQ(bulk.store.counts_at_writes, single.store.counts_at_writes);
    EXPECT_EQ(bulk.lines, single.lines);
    EXPECT_EQ(bulk.failed, single.failed);
    EXPECT_EQ(single.failed, fail_at >= 1 && fail_at <= lines.size());
  }
}

// --- whole logs ---------------------------------------------------------------------------

struct LogRun {
  MemoryStore store;
  DatabaseStats stats;
  CaptureTotals totals;
  std::uint32_t lines = 0;

  void Parse(std::vector<std::string> lines_of_log) {
    ListLog log{std::move(lines_of_log)};
    ParseLines(log, store, stats, totals, [&] { ++lines; });
  }
};

TEST(ParseLines, WorkedExample) {
  LogRun run;
  run.Parse({"Sector 123 in uncharted space", "Port : Alpha Cent, Class (BSB) 2", "Beacon  : none",
             "Fighters: 10", "Mines   : 0", "NavHaz  : 0%", "Warps to Sector(45, 67, 300"});
  SectorRecord expected;
  expected.PortClass = 2;
  expected.PortName = Padded("Alpha Cent");
  expected.AllInfo = 1;
  expected.Warps = {45, 67, 300, 0, 0, 0, 0};
  EXPECT_EQ(run.store.Sector(123), expected);
  EXPECT_EQ(run.store.writes, std::vector<int>{123});
  EXPECT_EQ(run.lines, 7u);

  DatabaseStats stats;
  stats.PortsOfClass[2] = 1;
  stats.PortsTotal = 1;
  stats.SectorsWithAllInfo = 1;
  EXPECT_EQ(run.stats, stats);
  CaptureTotals totals;
  totals.PortsOfClass[2] = 1;
  totals.ClassifiedTotal = 1;
  totals.WithAllInfo = 1;
  totals.SectorLines = 1;  // the warp line's "Sector" is part of the display
  EXPECT_EQ(run.totals, totals);

  // Seen again, the sector is complete: read, not written, nothing counted but its sector
  // line, as one of a complete sector.
  run.Parse(Display(123, "Port : Other Name, Class 1", "5, 6"));
  EXPECT_EQ(run.store.Sector(123), expected);
  EXPECT_EQ(run.store.writes, std::vector<int>{123});
  EXPECT_EQ(run.store.reads, (std::vector<int>{123, 123}));
  totals.SectorLines = 2;
  totals.CompleteSectorLines = 1;
  EXPECT_EQ(run.totals, totals);
}

TEST(ParseLines, OnlyTheSectorLineOfASkippedSectorIsConsumed) {
  struct Case {
    std::string name;
    std::string first_line;
    std::vector<int> reads;
  };
  // Each case is followed by a display of sector 6 on the very next line.
  const Case cases[] = {
      {"number 0", "Sector 0", {6}},
      {"negative", "Sector -5", {6}},
      {"above 4000", "Sector 4001", {6}},
      {"not a number", "Sector 12ab", {6}},
      {"the word alone", "Sector", {6}},
      {"complete sector", "Sector 9", {9, 6}},
      // Read by columns 8..11 these would be sectors 292 and 17.
      {"a density-scan line", "Sector  2921  ==>  1500  Warps : 2    NavHaz :     0%", {6}},
      {"a density-scan line of a short number", "Sector 17    ==> 40  Warps : 3", {6}},
  };
  for (const auto& c : cases) {
    LogRun run;
    run.store.Sector(9).AllInfo = 1;
    run.Parse(Join({{c.first_line}, Display(6, "Port : Six, 1", "7, 8")}));
    EXPECT_EQ(run.store.reads, c.reads) << c.name;
    EXPECT_EQ(run.store.writes, std::vector<int>{6}) << c.name;
    EXPECT_EQ(run.store.Sector(6).AllInfo, 1) << c.name;
    EXPECT_EQ(run.lines, 8u) << c.name;
  }
}

TEST(ParseLines, CountsTheLinesThatHoldSectorAndTheirShapes) {
  LogRun run;
  run.store.Sector(9).AllInfo = 1;
  run.Parse(Join({{"Sector  : 190 in uncharted space.", "Sector  :  3 in The Federation.",
                   "Warping to Sector 45", "Sector 9", "sector 7"},
                  Display(6, "Port : Six, 1", "7, 8"),
                  {"Sector  2921  ==>  1500  Warps : 2", "Sector : x in", "Sector  : 12in"}}));
  EXPECT_EQ(run.totals.SectorLines, 8u);  // not "sector 7", nor the display's other lines
  EXPECT_EQ(run.totals.CompleteSectorLines, 1u);
  EXPECT_EQ(run.totals.LaterGameSectorLines, 2u);
  EXPECT_EQ(run.totals.WithAllInfo, 1);
}

TEST(ParseLines, LinesOfADisplayAreNotExaminedForSector) {
  LogRun run;
  // The port and filler lines name other sectors; inside a display they are consumed.
  run.Parse({"Sector 10   here", "Port : Sector 11, 1", "Sector 12", "Sector 13", "Sector 14",
             "Sector 15", "Warps to Sector(3, 4"});
  EXPECT_EQ(run.store.reads, std::vector<int>{10});
  EXPECT_EQ(run.store.Sector(10).PortName, Padded("Sector 11"));
  EXPECT_EQ(run.store.Sector(10).Warps[0], 3);
}

TEST(ParseLines, KeywordsHaveExactCase) {
  LogRun run;
  run.Parse(Join({{"sector 5", "SECTOR 5"},
                  Display(7, "port : Seven, 1", "1, 2"),
                  Display(8, "Port : Eight, 2", "3, 4", /*planet=*/false)}));
  EXPECT_EQ(run.store.reads, (std::vector<int>{7, 8}));
  EXPECT_EQ(run.store.Sector(7).PortName, Padded(""));  // "port" is no port line
  EXPECT_EQ(run.store.Sector(7).PortClass, kNoPortClass);
  EXPECT_EQ(run.store.Sector(8).PortClass, 2);
}

TEST(ParseLines, PlanetLineMovesTheWarpLine) {
  LogRun run;
  // With "Planet" on the third line the seventh line is skipped, and it looks like warps.
  run.Parse({"Sector 20", "Port : Twenty, 3", "Planets : (M) Terra", "a", "b", "c",
             kWarpLead + "99, 98", kWarpLead + "21, 22, 23"});
  EXPECT_EQ(run.store.Sector(20).Warps, (std::array<std::int16_t, 7>{21, 22, 23, 0, 0, 0, 0}));
  EXPECT_EQ(run.lines, 8u);
  EXPECT_EQ(run.totals.PortsOfClass[3], 1);
}

TEST(ParseLines, IncompleteDisplaysAreWrittenBackEachTime) {
  LogRun run;
  run.store.Sector(30).Warps = {0, 5, 5, 0, 0, 0, 0};  // slots after the first are left
  run.Parse(Join({Display(30, "Port : First, 1", " no warps"),
                  Display(30, "Port : Second, 2", "", /*planet=*/true),
                  Display(30, "Beacon : none", "0")}));
  EXPECT_EQ(run.store.writes, (std::vector<int>{30, 30, 30}));
  EXPECT_EQ(run.totals.WithNotAllInfo, 3);  // counted at every display
  const SectorRecord& r = run.store.Sector(30);
  EXPECT_EQ(r.PortName, Padded("Second"));  // the latest port line with "Port" wins
  EXPECT_EQ(r.PortClass, 2);
  EXPECT_EQ(r.AllInfo, 0);
  EXPECT_EQ(r.Warps, (std::array<std::int16_t, 7>{0, 5, 5, 0, 0, 0, 0}));
  DatabaseStats stats;
  stats.SectorsWithNotAllInfo = 3;  // in the statistics as in the totals
  EXPECT_EQ(run.stats, stats);

  // A later display with warps completes it; the earlier counts stay.
  run.Parse(Display(30, "Port : Third, 1", "31"));
  EXPECT_EQ(run.store.Sector(30).AllInfo, 1);
  EXPECT_EQ(run.store.Sector(30).Warps, (std::array<std::int16_t, 7>{31, 0, 5, 0, 0, 0, 0}));
  EXPECT_EQ(run.totals.WithNotAllInfo, 3);
  EXPECT_EQ(run.totals.WithAllInfo, 1);
  EXPECT_EQ(run.stats.PortsOfClass[1], 1);
}

TEST(ParseLines, CompleteWithoutPortCountsOnlyAsComplete) {
  LogRun run;
  run.Parse(Join({Display(40, "Port : None", "41"), Display(41, "Beacon : x", "40")}));
  EXPECT_EQ(run.store.Sector(40).PortName, Padded("None"));
  EXPECT_EQ(run.totals.WithAllInfo, 2);
  EXPECT_EQ(run.totals.ClassifiedTotal, 0);
  EXPECT_EQ(run.stats.SectorsWithAllInfo, 2);
  EXPECT_EQ(run.stats.PortsTotal, 0);
  EXPECT_EQ(run.stats.PortsOfClass, (std::array<std::int32_t, 4>{}));
}

TEST(ParseLines, LogEndingInsideADisplayReadsEmptyLines) {
  struct Case {
    std::vector<std::string> log;
    std::uint32_t lines;
  };
  const Case cases[] = {
      {{"Sector 50", "Port : Fifty, 1"}, 7},
      {{"Sector 50", "Port : Fifty, 1", "Planets : Terra"}, 8},
      {{"Sector 50", "Port : Fifty, 1", "x", "x", "x", "x"}, 7},  // the warp line is missing
  };
  for (const auto& c : cases) {
    LogRun run;
    run.Parse(c.log);
    const SectorRecord& r = run.store.Sector(50);
    EXPECT_EQ(r.PortName, Padded("Fifty"));
    EXPECT_EQ(r.PortClass, 1);
    EXPECT_EQ(r.AllInfo, 0);
    EXPECT_EQ(r.Warps[0], 0);
    EXPECT_EQ(run.totals.WithNotAllInfo, 1);
    EXPECT_EQ(run.lines, c.lines) << "lines past the end count as parsed";
  }
}

TEST(ParseLines, LogWithoutSectorLinesChangesNothing) {
  LogRun run;
  run.Parse({"Command [TL=00:00:00]:[1] (?=Help)? :", "Port : Rigel, 1", "", "Warps to x(1, 2"});
  EXPECT_TRUE(run.store.reads.empty());
  EXPECT_TRUE(run.store.writes.empty());
  EXPECT_EQ(run.totals, CaptureTotals{});
  EXPECT_EQ(run.lines, 4u);

  LogRun empty;
  empty.Parse({});
  EXPECT_EQ(empty.lines, 0u);
}

// A log analysed into a database file through a store of the given kind. Every time the
// line count passes a multiple of `every`, the store is flushed (when it batches its
// writes) and the first 25 records of the file are kept with the count.
struct FileRun {
  std::vector<std::pair<std::uint32_t, std::string>> flushes;
  std::string file;  // after the run (and the last flush)
  std::size_t write_calls = 0;
};

// A database of blank records but for a complete one, a seen one, and one whose name is
// padded with other bytes than spaces (it decodes as a record that encodes otherwise).
std::string DatabaseBeforeTheRun() {
  SectorRecord complete;
  complete.PortName = Padded("Done");
  complete.PortClass = 1;
  complete.AllInfo = 1;
  complete.Warps = {4, 0, 0, 0, 0, 0, 0};
  SectorRecord seen;
  seen.PortName = Padded("Seen");
  seen.PortClass = 2;
  std::string bytes = test::DatabaseBytes({{3, complete}, {5, seen}});
  bytes.replace(7 * kSectorRecordSize + 1, 16,
                std::string("\x03"
                            "AbcZZZZZZZZZZZZ",
                            16));
  return bytes;
}

// The first bytes of a file (ScratchDir::Read takes a while for the whole database).
std::string HeadOf(const std::string& path, std::size_t size) {
  std::string bytes(size, '\0');
  std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(size));
  return bytes;
}

template <class Store>
FileRun RunOnFile(const test::ScratchDir& dir, const std::string& before,
                  const std::string& log_name, std::size_t size, bool bulk, std::size_t every) {
  const std::string path = dir.Write("run.dat", before);
  RecordFile database(kSectorRecordSize);
  database.Open(path);
  Store store(database);
  TextFile log(size);
  log.Open(log_name);
  FileRun run;
  std::uint32_t lines = 0;
  const auto count = [&](std::size_t n) {
    const bool passed = (lines + n) / every > lines / every;
    lines += static_cast<std::uint32_t>(n);
    if (!passed) return;
    if constexpr (std::same_as<Store, DatabaseFileStore>) store.Flush();
    run.flushes.emplace_back(lines, HeadOf(path, 25 * kSectorRecordSize));
  };
  DatabaseStats stats;
  CaptureTotals totals;
  if (bulk)
    ParseLines(log, store, stats, totals, [&](std::size_t n = 1) { count(n); });
  else
    ParseLines(log, store, stats, totals, [&] { count(1); });
  if constexpr (std::same_as<Store, DatabaseFileStore>) {
    store.Flush();
    run.write_calls = store.WriteCalls();
  }
  run.file = HeadOf(path, kDatabaseFileSize);
  return run;
}

// The same log as a list of lines and as a file read through TextFile (which finds the
// sector lines itself and passes the others in bulk): the same reads, writes, records,
// counters and line count, whatever the line ends, the buffer and the way lines are counted.
TEST(ParseLines, ATextFileGivesWhatItsLinesGive) {
  test::ScratchDir dir;
  std::mt19937 random(77);
  const std::string ports[] = {"Port : Vega, 2", "Port   : None", "Beacon : none", "Port : Sol"};
  const std::string warps[] = {"1, 2, 3", "", "4 - 5", "12345, 6", "7"};
  const std::string others[] = {"Warping to Sector 45",
                                "Sector",
                                "Sector 9999",
                                "",
                                "x",
                                "Command [TL=00:00:00]:[1] (?=Help)? :",
                                std::string(300, '='),
                                std::string(250, '-') + "Sector 12"};
  const char* const ends[] = {"\r\n", "\n", "\r"};
  const std::string before = DatabaseBeforeTheRun();
  for (int round = 0; round < 40; ++round) {
    std::vector<std::string> lines;
    for (int piece = static_cast<int>(random() % 60); piece > 0; --piece) {
      if (random() % 2 == 0) {
        const int sector = 1 + static_cast<int>(random() % 25);  // so sectors come again
        const auto display =
            Display(sector, ports[random() % 4], warps[random() % 5], random() % 3 == 0);
        lines.insert(lines.end(), display.begin(), display.end());
      } else {
        lines.push_back(others[random() % 8]);
      }
    }
    // Now and then the log ends inside a display.
    if (!lines.empty() && random() % 3 == 0) lines.resize(random() % lines.size());
    std::string bytes;
    for (const std::string& line : lines) {
      // An empty line ended by a line feed would join the CRs before it into one end.
      const bool after_cr = !bytes.empty() && bytes.back() == '\r';
      bytes += line + (line.empty() && after_cr ? "\r" : ends[random() % 3]);
    }
    const std::string name = dir.Write("log.txt", bytes);

    // The reference reads the lines as the reader keeps them.
    for (std::string& line : lines) line.resize(std::min<std::size_t>(line.size(), 255));
    LogRun expected;
    expected.Parse(lines);
    for (std::size_t size :
         {std::size_t{1}, std::size_t{7}, std::size_t{100}, TextFile::kDefaultBufferSize}) {
      for (bool bulk : {false, true}) {
        SCOPED_TRACE("round " + std::to_string(round) + ", buffer " + std::to_string(size) +
                     (bulk ? ", lines counted in bulk" : ", lines counted one by one"));
        TextFile file(size);
        file.Open(name);
        LogRun run;
        if (bulk)
          ParseLines(file, run.store, run.stats, run.totals, [&](std::size_t lines_read = 1) {
            run.lines += static_cast<std::uint32_t>(lines_read);
          });
        else
          ParseLines(file, run.store, run.stats, run.totals, [&] { ++run.lines; });
        EXPECT_EQ(run.store.reads, expected.store.reads);
        EXPECT_EQ(run.store.writes, expected.store.writes);
        EXPECT_TRUE(run.store.records == expected.store.records);
        EXPECT_EQ(run.stats, expected.stats);
        EXPECT_EQ(run.totals, expected.totals);
        EXPECT_EQ(run.lines, expected.lines);
      }
    }
    // The database file: the batched writes, flushed every few lines, leave at every flush
    // and at the end the bytes that writing each display at once leaves, from a file that
    // holds a complete, a seen and an oddly padded record beforehand.
    const std::size_t every = 3 + random() % 30;
    const std::size_t sizes[] = {1, 7, 100, TextFile::kDefaultBufferSize};
    {
      const std::size_t size = sizes[random() % 4];
      for (bool bulk : {false, true}) {
        SCOPED_TRACE("round " + std::to_string(round) + ", buffer " + std::to_string(size) +
                     ", flushed every " + std::to_string(every) + " lines" +
                     (bulk ? ", lines counted in bulk" : ""));
        const FileRun batched = RunOnFile<DatabaseFileStore>(dir, before, name, size, bulk, every);
        const FileRun at_once =
            RunOnFile<test::WriteThroughStore>(dir, before, name, size, bulk, every);
        EXPECT_EQ(batched.flushes, at_once.flushes);
        EXPECT_TRUE(batched.file == at_once.file) << "the file after the run";
        EXPECT_LE(batched.write_calls, expected.store.writes.size() + batched.flushes.size());
      }
    }
  }
}

}  // namespace
}  // namespace quarnel
