// Main-menu item 1 as the player meets it: the picker with its hint, two logs analysed one
// after the other, the summary after each, and the statistics compiled afresh from the
// file when the picker is left.
#include "analysis/capture_loop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "capture/capture_fixtures.h"
#include "platform/file_lock.h"
#include "platform/runtime_error.h"
#include "screen/keys.h"
#include "support/screen_text.h"
#include "support/session_fixture.h"
#include "ui/open_database.h"

namespace quarnel {
namespace {

using test::CrLf;
using test::DatabaseBytes;
using test::Display;
using test::Dump;
using test::Join;
using test::RecordBytes;
using test::RowText;
using test::TextAt;

const std::string kHint =
    " 'SPACE'-Switch Dir View / Enter-Choose / Arrow Keys-Move / Escape-Exit ";

// A session in a scratch directory that is the current one, so that the picker opens on it.
struct AnalyseCaptureLogsTest : test::SessionTest {
  static void Write(const std::string& name, const std::string& bytes) {
    test::WriteBytes(name, {bytes.begin(), bytes.end()});
  }
  static std::string Read(const std::string& name) {
    const std::vector<std::uint8_t> bytes = test::ReadBytes(name);
    return {bytes.begin(), bytes.end()};
  }
  // How often the statistics of NAME.DAT were compiled with their progress window.
  int Compiles(const std::string& name) const {
    return test::WatchProgress(term.frames, "[ Compiling Database Stats - " + name + ".DAT ]")
        .appearances;
  }
};

DatabaseStats Stats(std::array<std::int32_t, 4> classes, std::int32_t all, std::int32_t not_all) {
  DatabaseStats s;
  s.PortsOfClass = classes;
  s.PortsTotal = classes[0] + classes[1] + classes[2] + classes[3];
  s.SectorsWithAllInfo = all;
  s.SectorsWithNotAllInfo = not_all;
  return s;
}

TEST_F(AnalyseCaptureLogsTest, TwoLogsThenTheStatisticsFromTheFile) {
  SectorRecord seen;  // known from before: seen, not complete
  seen.PortName = "Earlier        ";
  seen.PortClass = 1;
  Write("MAP.DAT", DatabaseBytes({{500, seen}}));
  Write("LOG1.CAP", CrLf(Join({Display(10, "Port : Ten, Class 2", "11, 12"),
                               Display(11, "Port : Eleven, Class 0", " none")})));
  Write("LOG2.CAP", CrLf(Join({Display(11, "Port : Eleven, Class 1", ""),
                               Display(12, "Port : Twelve, Class 3", "10", true),
                               Display(10, "Port : Not Ten, Class 1", "99")})));

  s.CurrentEntry.InUse = 1;
  s.CurrentEntry.FileName = "MAP";
  s.CurrentEntry.Description = "Capture test";
  OpenCurrentDatabase(s);
  ASSERT_EQ(s.Stats, Stats({0, 0, 0, 0}, 0, 1));
  screen.BlankArea({2, 2, 79, 19}, 15, 1);

  const auto hint_shown = [&] {
    EXPECT_EQ(RowText(screen, 19, 4, 75), kHint) << Dump(screen);
    EXPECT_EQ(test::ForeAt(screen, 4, 19), 0);
    EXPECT_EQ(test::BackAt(screen, 4, 19), 7);
  };
  const auto totals_of = [&](const std::string& log, const std::string& all_info,
                             const std::string& not_all_info) {
    return [&, log, all_info, not_all_info] {
      EXPECT_NE(RowText(screen, 6).find(log + " ]"), std::string::npos) << Dump(screen);
      EXPECT_EQ(TextAt(screen, 33, 9, 32), "    Sectors With All Info :    " + all_info);
      EXPECT_EQ(TextAt(screen, 33, 10, 32), "Sectors With Not All Info :    " + not_all_info);
      EXPECT_EQ(RowText(screen, 19, 28, 52), "Press Any Key to Continue");
    };
  };

  // The picker lists "..", LOG1.CAP, LOG2.CAP, MAP.DAT and opens on the first.
  term.Then(hint_shown)
      .Keys({keys::Down, keys::Enter})
      .Then(totals_of("LOG1.CAP", "1", "1"))
      .Key(keys::Enter)
      .Then([&] {
        hint_shown();
        EXPECT_EQ(test::PanelText(screen), test::PanelTextOf(Stats({0, 0, 1, 0}, 1, 2)))
            << "the running counts";
      })
      .Keys({keys::Down, keys::Down, keys::Enter})
      .Then(totals_of("LOG2.CAP", "1", "1"))
      .Key(keys::Enter)
      .Then([&] {
        EXPECT_EQ(test::PanelText(screen), test::PanelTextOf(Stats({0, 0, 1, 1}, 2, 3)))
            << "sector 11 counted twice";
      })
      .Key(keys::Escape);
  AnalyseCaptureLogs(s);

  EXPECT_TRUE(term.Drained());
  // Compiled afresh: sector 11 and 500 seen, 10 and 12 complete.
  EXPECT_EQ(s.Stats, Stats({0, 0, 1, 1}, 2, 2));
  EXPECT_EQ(test::PanelText(screen), test::PanelTextOf(s.Stats));
  EXPECT_TRUE(s.Database.IsOpen());
  EXPECT_EQ(screen.WindowDepth(), 0);
  EXPECT_EQ(RowText(screen, 19, 3, 76), std::string(74, ' ')) << "the hint is erased";
  EXPECT_EQ(test::BackAt(screen, 3, 19), 1);
  EXPECT_NE(RowText(screen, 2).find("Current Database:MAP.DAT"), std::string::npos) << Dump(screen);
  EXPECT_EQ(Compiles("MAP"), 2) << "at the start and on leaving the picker";

  const std::string file = Read("MAP.DAT");
  EXPECT_EQ(RecordBytes(file, 10).substr(0, 18), std::string("\x02\x0FTen            \x01", 18));
  EXPECT_EQ(RecordBytes(file, 11).substr(0, 20), std::string("\x01\x0F"
                                                             "Eleven         \x00\x00\x00",
                                                             20));
  EXPECT_EQ(RecordBytes(file, 12)[17], 1);
}

TEST_F(AnalyseCaptureLogsTest, LeavingAtOnceStillCompilesTheStatistics) {
  const SectorRecord complete = test::Complete(0, "Done");
  Write("ONE.DAT", DatabaseBytes({{1, complete}}));

  s.CurrentEntry.InUse = 1;
  s.CurrentEntry.FileName = "ONE";
  s.CurrentEntry.Description = "Left at once";
  s.Database.Open("ONE.DAT");
  s.Stats = Stats({5, 5, 5, 5}, 50, 50);  // stale running counts

  term.Key(keys::Escape);
  AnalyseCaptureLogs(s);
  EXPECT_EQ(s.Stats, Stats({1, 0, 0, 0}, 1, 0));
  EXPECT_EQ(test::PanelText(screen), test::PanelTextOf(s.Stats));
  EXPECT_EQ(Compiles("ONE"), 1);
  const std::string header = "Current Database:ONE.DAT     Description:Left at once";
  EXPECT_EQ(test::CentredText(screen, 2, header), header) << Dump(screen);
  EXPECT_EQ(Read("ONE.DAT"), DatabaseBytes({{1, complete}}));
}

// The database file deleted while the picker shows: the analysis goes into the file
// written back under its name, and the compile on leaving finds every record, old and new.
TEST_F(AnalyseCaptureLogsTest, ADatabaseDeletedMeanwhileKeepsEveryRecord) {
  const SectorRecord known = test::Complete(2, "Known");
  Write("MAP.DAT", DatabaseBytes({{3, known}, {3999, known}}));
  Write("LOG1.CAP", CrLf(Display(10, "Port : Ten, Class 1", "11, 12")));
  s.CurrentEntry = test::Entry("MAP", "Deleted");
  OpenCurrentDatabase(s);

  term.Then([] { std::remove("MAP.DAT"); })
      .Keys({keys::Down, keys::Enter})
      .Key(keys::Enter)  // the totals
      .Key(keys::Escape);
  AnalyseCaptureLogs(s);

  const std::string file = Read("MAP.DAT");
  ASSERT_EQ(file.size(), 128000u);
  EXPECT_EQ(RecordBytes(file, 3), RecordBytes(DatabaseBytes({{3, known}}), 3));
  EXPECT_EQ(RecordBytes(file, 3999), RecordBytes(file, 3));
  EXPECT_EQ(RecordBytes(file, 10).substr(0, 18), std::string("\x01\x0FTen            \x01", 18));
  EXPECT_EQ(s.Stats.SectorsWithAllInfo, 3) << "compiled from the file written back";
  EXPECT_EQ(Compiles("MAP"), 2);
}

// Another program holds the database (it is analysing or joining into it, or browsing it):
// after the wait the notice, a key, and the picker again; nothing is read or written.
TEST_F(AnalyseCaptureLogsTest, ADatabaseInUseByAnotherProgramIsLeftAlone) {
  for (LockKind held : {LockKind::Shared, LockKind::Exclusive}) {
    Write("MAP.DAT", DatabaseBytes());
    Write("LOG1.CAP", CrLf(Display(10, "Port : Ten, Class 1", "11, 12")));
    s.CurrentEntry = test::Entry("MAP", "In use");
    OpenCurrentDatabase(s);
    RecordFile other(kSectorRecordSize);
    other.Open("MAP.DAT");
    ASSERT_TRUE(other.TryLock(held));

    const std::string notice = " Database In Use By Another Quarnel / Any Key-Continue ";
    std::int64_t chosen_at = 0;
    term.Keys({keys::Down})
        .Then([&] { chosen_at = term.now(); })
        .Key(keys::Enter)
        .Then([&] {
          EXPECT_EQ(test::CentredText(screen, 19, notice), notice) << Dump(screen);
          EXPECT_EQ(test::AttrAt(screen, 40 - static_cast<int>(notice.size()) / 2, 19), 0x70);
          EXPECT_GE(term.now() - chosen_at, 2000);
          EXPECT_EQ(screen.WindowDepth(), 0) << "no analysis window";
        })
        .Key(keys::Enter)
        .Then([&] {
          EXPECT_EQ(RowText(screen, 19, 4, 75), kHint) << Dump(screen);
          other.Close();  // the other program ends
        })
        .Key(keys::Escape);
    AnalyseCaptureLogs(s);
    EXPECT_TRUE(term.Drained());
    EXPECT_EQ(Read("MAP.DAT"), DatabaseBytes());
    EXPECT_EQ(s.Stats, DatabaseStats{});
  }
}

// A log replaced by a FIFO between the listing and Enter is refused at once as a file that
// cannot be read, instead of waiting for a writer forever.
TEST_F(AnalyseCaptureLogsTest, ALogReplacedByAFifoIsRefused) {
  Write("MAP.DAT", DatabaseBytes());
  Write("LOG1.CAP", CrLf(Display(10, "Port : Ten, Class 1", "11, 12")));
  s.CurrentEntry = test::Entry("MAP", "Fifo");
  OpenCurrentDatabase(s);
  term.Then([] {
        std::remove("LOG1.CAP");
        ASSERT_EQ(mkfifo("LOG1.CAP", 0666), 0);
      })
      .Keys({keys::Down, keys::Enter});
  try {
    AnalyseCaptureLogs(s);
    ADD_FAILURE() << "the FIFO was read";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kAccessDenied);
    EXPECT_NE(e.file().find("LOG1.CAP"), std::string::npos) << e.file();
  }
  EXPECT_EQ(Read("MAP.DAT"), DatabaseBytes());
}

}  // namespace
}  // namespace quarnel
