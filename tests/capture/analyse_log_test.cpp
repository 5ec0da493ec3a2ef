// AnalyseLog, the analysis of one log without a screen: the same records, statistics,
// totals and line count as the analysis window gives, and the bar's steps as callbacks.
#include "capture/analyse_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/parse_capture_log.h"
#include "capture_fixtures.h"
#include "platform/runtime_error.h"
#include "screen/keys.h"
#include "support/scratch_dir.h"
#include "support/screen_text.h"
#include "support/terminal_harness.h"

namespace quarnel {
namespace {

using test::CrLf;
using test::DatabaseBytes;
using test::Display;
using test::TextAt;

// A database file and a log in a directory of their own.
struct Files {
  test::ScratchDir dir;
  Files(const std::string& log, const std::string& database) {
    dir.Write("cap.log", log);
    dir.Write("MAP.DAT", database);
  }
};

const std::string kLog = CrLf(test::Join({
    Display(7, "Port : Seven, 1", "8, 9"),
    Display(8, "Port : Eight, 3", ""),
    Display(9, "Port : Nine, 0", "10, 11, 12", true),
    {"Command [TL=00:00:00]:[1] (?=Help)? :"},
    Display(8, "Port : Eight, 3", "7"),
    Display(7, "Port : Other, 2", "1"),
}));

SectorRecord Known(std::uint8_t port_class, const std::string& name, bool complete) {
  SectorRecord r;
  r.PortClass = port_class;
  r.PortName = test::Padded(name);
  r.AllInfo = complete ? 1 : 0;
  return r;
}

TEST(AnalyseLog, GivesWhatTheAnalysisWindowGives) {
  const std::string database = DatabaseBytes({{9, Known(2, "Nine", false)}});

  // Without a screen.
  Files plain(kLog, database);
  TextFile log;
  log.Open(plain.dir.File("cap.log"));
  log.ReadLine();  // the analysis starts from the first line whatever was read before
  RecordFile file(kSectorRecordSize);
  file.Open(plain.dir.File("MAP.DAT"));
  DatabaseStats stats;
  stats.SectorsWithAllInfo = 10;  // running statistics are added to
  const LogAnalysis run = AnalyseLog(log, file, stats);
  EXPECT_TRUE(log.Eof()) << "read to its end, and left open";
  file.Close();

  // In the analysis window.
  Files windowed(kLog, database);
  test::WidgetsHarness<> harness;
  Session session(harness.screen, harness.w);
  session.Stats.SectorsWithAllInfo = 10;
  session.Database.Open(windowed.dir.File("MAP.DAT"));
  TextFile shown_log;
  shown_log.Open(windowed.dir.File("cap.log"));
  harness.term
      .Then([&] {
        EXPECT_EQ(TextAt(harness.screen, 33, 9, 32),
                  "    Sectors With All Info :    " + std::to_string(run.Totals.WithAllInfo));
        EXPECT_EQ(TextAt(harness.screen, 33, 10, 32),
                  "Sectors With Not All Info :    " + std::to_string(run.Totals.WithNotAllInfo));
        EXPECT_EQ(TextAt(harness.screen, 33, 12, 32),
                  "           Lines Parsed :     " + std::to_string(run.Bar.LineCount));
      })
      .Key(keys::Enter);
  ParseCaptureLog(session, shown_log, "cap.log");
  session.Database.Close();

  EXPECT_EQ(plain.dir.Read("MAP.DAT"), windowed.dir.Read("MAP.DAT"));
  EXPECT_NE(plain.dir.Read("MAP.DAT"), database);
  EXPECT_EQ(stats, session.Stats);
  CaptureTotals totals;
  totals.PortsOfClass = {1, 1, 0, 1};
  totals.ClassifiedTotal = 3;
  totals.WithAllInfo = 3;  // sectors 7, 9, then 8; the second display of 7 is passed over
  totals.WithNotAllInfo = 1;
  totals.SectorLines = 5;          // the lines of the displays after the first are not looked at
  totals.CompleteSectorLines = 1;  // the second display of 7
  EXPECT_EQ(run.Totals, totals);
  EXPECT_EQ(stats.SectorsWithAllInfo, 13);
  EXPECT_EQ(stats.SectorsWithNotAllInfo, 1);
  EXPECT_EQ(run.Bar.LineCount, 37u);  // 7 + 7 + 8 + 1 + 7 + 7: every line counts
}

TEST(AnalyseLog, CallsBackForEachStepOfTheBar) {
  const struct {
    int lines;
    int blocks;
    int restarts;
    int last_bar_column;
  } cases[] = {
      {99, 0, 0, 0}, {100, 1, 0, 1}, {5100, 51, 0, 51}, {5200, 51, 1, 0}, {10400, 102, 2, 0},
  };
  for (const auto& c : cases) {
    Files files(CrLf(std::vector<std::string>(static_cast<std::size_t>(c.lines), "x")),
                DatabaseBytes());
    TextFile log;
    log.Open(files.dir.File("cap.log"));
    RecordFile file(kSectorRecordSize);
    file.Open(files.dir.File("MAP.DAT"));
    DatabaseStats stats;
    int blocks = 0, restarts = 0;
    const LogAnalysis run =
        AnalyseLog(log, file, stats, [&](const BarProgress& bar, BarProgress::Step step) {
          if (step == BarProgress::Step::Block) {
            ++blocks;
            EXPECT_GE(bar.BarColumn, 1);
            EXPECT_LE(bar.BarColumn, 51);
          }
          if (step == BarProgress::Step::Restart) {
            ++restarts;
            EXPECT_EQ(bar.BarColumn, 0);
          }
          return false;
        });
    EXPECT_EQ(blocks, c.blocks) << c.lines;
    EXPECT_EQ(restarts, c.restarts) << c.lines;
    EXPECT_EQ(run.Bar.BarColumn, c.last_bar_column) << c.lines;
    EXPECT_EQ(run.Bar.LineCount, static_cast<std::uint64_t>(c.lines));
    EXPECT_EQ(run.Totals, CaptureTotals{});
  }
}

TEST(AnalyseLog, AShortDatabaseIsAnErrorBeforeAnythingIsWritten) {
  const std::string short_database = DatabaseBytes().substr(0, kDatabaseFileSize - 32);
  Files files(kLog, short_database);
  TextFile log;
  log.Open(files.dir.File("cap.log"));
  RecordFile file(kSectorRecordSize);
  file.Open(files.dir.File("MAP.DAT"));
  DatabaseStats stats;
  try {
    AnalyseLog(log, file, stats);
    ADD_FAILURE() << "a short database was analysed into";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kDiskReadError);
  }
  EXPECT_EQ(files.dir.Read("MAP.DAT"), short_database);
  EXPECT_EQ(stats, DatabaseStats{});
}

}  // namespace
}  // namespace quarnel
