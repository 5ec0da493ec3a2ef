// The follow of growing logs into a classic database, driven step by step: whatever way the
// log was written (in small pieces, cut, rotated, created late, through a FIFO), the file
// ends as one AnalyseLog of each content the log held, in the order written; what another
// program wrote between two batches is kept.
#include "capture/follow_analysis.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "capture/follow_steps.h"
#include "capture_fixtures.h"
#include "database/map_database.h"
#include "platform/runtime_error.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

using namespace std::chrono_literals;
using test::CrLf;
using test::Display;
using test::NoInterval;
using test::Settle;

// What AnalyseLog makes of a blank database and each content in turn: the file's bytes and
// the lines the rules saw.
struct Analysed {
  std::string Bytes;
  std::uint64_t Lines = 0;
  CaptureTotals Totals;
};
Analysed AnalyseContents(const std::vector<std::string>& contents, const std::string& start) {
  test::ScratchDir dir;
  dir.Write("MAP.DAT", start);
  RecordFile database(kSectorRecordSize);
  database.Open(dir.File("MAP.DAT"));
  DatabaseStats stats;
  Analysed out;
  for (const std::string& content : contents) {
    dir.Write("one.log", content);
    TextFile log;
    log.Open(dir.File("one.log"));
    const LogAnalysis run = AnalyseLog(log, database, stats);
    out.Lines += run.Bar.LineCount;
    for (std::size_t c = 0; c < 4; ++c) out.Totals.PortsOfClass[c] += run.Totals.PortsOfClass[c];
    out.Totals.ClassifiedTotal += run.Totals.ClassifiedTotal;
    out.Totals.WithAllInfo += run.Totals.WithAllInfo;
    out.Totals.WithNotAllInfo += run.Totals.WithNotAllInfo;
  }
  database.Close();
  out.Bytes = dir.Read("MAP.DAT");
  return out;
}

// The first sector whose record differs, 0 when none: a readable failure for 128,000 bytes.
int FirstDifferentSector(const std::string& a, const std::string& b) {
  for (int s = 1; s <= kSectorCount; ++s)
    if (test::RecordBytes(a, s) != test::RecordBytes(b, s)) return s;
  return a == b ? 0 : -1;
}

SectorRecord RecordOf(const std::string& database, int sector) {
  const std::string bytes = test::RecordBytes(database, sector);
  SectorBytes raw{};
  std::copy(bytes.begin(), bytes.end(), raw.begin());
  return DecodeSectorRecord(raw);
}

// A log of several displays: one that a later display completes, one with planets, one
// already complete in the database, a density-scan line, and text between.
const std::string kLogA = CrLf(test::Join({
    Display(7, "Port : Seven, 1", ""),
    {"Command [TL=00:00:00]:[7] (?=Help)? : M", "Sector  2921  ==>  1500  Warps : 2"},
    Display(9, "Port : Nine, 0", "10, 11, 12", true),
    Display(3, "Port : Three, 2", "4"),
    Display(7, "Port : Seven, 1", "8, 9"),
    Display(12, "Port : Twelve, 3", "13"),
}));
// A display cut after its port line: the log ends there.
const std::string kCutDisplay = CrLf({"Sector 44   in uncharted space", "Port : Cut, 2"});
const std::string kLogB = CrLf(test::Join({
    Display(44, "Port : Whole, 1", "45, 46"),
    Display(9, "Port : Nine, 0", "99"),
    Display(20, "Port : None", "21"),
}));

struct FollowFiles {
  test::ScratchDir dir;
  std::string start = test::DatabaseBytes({{3, [] {
                                              SectorRecord r;
                                              r.PortClass = 1;
                                              r.PortName = test::Padded("Known");
                                              r.AllInfo = 1;
                                              r.Warps = {1, 2};
                                              return r;
                                            }()}});
  std::string database = dir.Write("MAP.DAT", start);
  std::string log = dir.File("game.log");

  void ExpectAnalysedAs(const std::vector<std::string>& contents, const FollowLogs& follow) {
    const Analysed expected = AnalyseContents(contents, start);
    EXPECT_GT(expected.Totals.WithAllInfo, 0) << "the logs hold displays";
    EXPECT_EQ(FirstDifferentSector(dir.Read("MAP.DAT"), expected.Bytes), 0);
    EXPECT_EQ(follow.Totals(0).Bar.LineCount, expected.Lines);
    EXPECT_EQ(follow.Totals(0).Totals.WithAllInfo, expected.Totals.WithAllInfo);
    EXPECT_EQ(follow.Totals(0).Totals.WithNotAllInfo, expected.Totals.WithNotAllInfo);
    EXPECT_EQ(follow.Totals(0).Totals.PortsOfClass, expected.Totals.PortsOfClass);
  }
};

// The same log as a raw capture writes it: colours on every line, each line ended CR,
// ESC[0m, LF, and a pseudo-terminal's CR CR LF now and then.
std::string RawCapture(const std::string& plain) {
  std::string out;
  std::size_t line = 0;
  for (std::size_t at = 0; at < plain.size();) {
    const std::size_t end = plain.find("\r\n", at);
    out += "\x1b[1;3" + std::to_string(line % 8) + "m" + plain.substr(at, end - at) +
           (line % 3 == 0 ? "\r\r\n" : "\r\x1b[0m\n");
    at = end + 2;
    ++line;
  }
  return out;
}

TEST(FollowLogs, GrowthInSmallWritesGivesOneAnalysisOfTheWholeLog) {
  // Pieces of 1 to 13 bytes: every line and every display is cut somewhere.
  for (const bool raw : {false, true})
    for (const std::size_t piece : {1u, 3u, 13u}) {
      SCOPED_TRACE((raw ? "raw, pieces of " : "plain, pieces of ") + std::to_string(piece));
      FollowFiles files;
      files.dir.Write("game.log", "");
      FollowLogs follow(files.database, {files.log}, {}, NoInterval());
      const std::string log = raw ? RawCapture(kLogA + kLogB) : kLogA + kLogB;
      for (std::size_t at = 0; at < log.size(); at += piece) {
        test::AppendToFile(files.log, std::string_view(log).substr(at, piece));
        Settle(follow);
      }
      files.ExpectAnalysedAs({log}, follow);
    }
}

TEST(FollowLogs, ADisplayIsMergedWhenItsLastLineArrivesAndWaitsWhileCut) {
  FollowFiles files;
  files.dir.Write("game.log", "");
  FollowLogs follow(files.database, {files.log}, {}, NoInterval());
  const std::vector<std::string> display = Display(7, "Port : Seven, 1", "8, 9");

  for (std::size_t line = 0; line < display.size(); ++line) {
    const std::string bytes = display[line] + (line + 1 < display.size() ? "\r\n" : "\r");
    test::AppendToFile(files.log, bytes);

    Settle(follow);
    // Before its warp line has ended, nothing of it is written: a cut display is not read
    // with empty lines for the ones still to come.
    if (line + 1 < display.size()) {
      EXPECT_EQ(RecordOf(files.dir.Read("MAP.DAT"), 7), SectorRecord{}) << "after line " << line;
    }
  }
  // The warp line's carriage return ends the display: no further line is waited for.
  const SectorRecord merged = RecordOf(files.dir.Read("MAP.DAT"), 7);
  EXPECT_EQ(merged.AllInfo, 1);
  EXPECT_EQ(merged.PortName, test::Padded("Seven"));
  EXPECT_EQ(merged.Warps[1], 9);
}

TEST(FollowLogs, ATruncatedLogIsReadAgainFromItsStart) {
  FollowFiles files;
  files.dir.Write("game.log", kLogA + kCutDisplay);
  FollowLogs follow(files.database, {files.log}, {}, NoInterval());
  Settle(follow);
  EXPECT_EQ(RecordOf(files.dir.Read("MAP.DAT"), 44), SectorRecord{}) << "cut: it waits";
  ASSERT_EQ(truncate(files.log.c_str(), 0), 0);
  Settle(follow);
  test::AppendToFile(files.log, kLogB);
  Settle(follow);
  // The content before the cut was over: its cut display read as a log that ends there.
  files.ExpectAnalysedAs({kLogA + kCutDisplay, kLogB}, follow);
}

TEST(FollowLogs, ARotatedLogIsReopenedAndReadFromItsStart) {
  FollowFiles files;
  files.dir.Write("game.log", kLogA + kCutDisplay);
  FollowLogs follow(files.database, {files.log}, {}, NoInterval());
  Settle(follow);
  ASSERT_EQ(std::rename(files.log.c_str(), files.dir.File("game.log.1").c_str()), 0);
  files.dir.Write("game.log", kLogB.substr(0, 40));
  Settle(follow);
  test::AppendToFile(files.log, kLogB.substr(40));
  Settle(follow);
  files.ExpectAnalysedAs({kLogA + kCutDisplay, kLogB}, follow);
}

TEST(FollowLogs, ALogCreatedLateOrRemovedIsWaitedFor) {
  FollowFiles files;
  FollowLogs follow(files.database, {files.log}, {}, NoInterval());
  Settle(follow);
  EXPECT_EQ(follow.Step(0ms), FollowStep::kIdle);
  files.dir.Write("game.log", kLogA);
  Settle(follow);
  ASSERT_EQ(unlink(files.log.c_str()), 0);
  Settle(follow);
  files.dir.Write("game.log", kLogB);
  Settle(follow);
  files.ExpectAnalysedAs({kLogA, kLogB}, follow);
}

TEST(FollowLogs, AFifoIsALogAndItsNextWriterFollowsOn) {
  FollowFiles files;
  ASSERT_EQ(mkfifo(files.log.c_str(), 0600), 0);
  FollowLogs follow(files.database, {files.log}, {}, NoInterval());
  Settle(follow);  // opens the FIFO for reading, so a writer's open does not wait
  const std::string log = kLogA + kLogB;
  const std::size_t half = kLogA.size() + 17;
  for (const std::string_view part :
       {std::string_view(log).substr(0, half), std::string_view(log).substr(half)}) {
    const int fd = open(files.log.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    for (std::size_t at = 0; at < part.size(); at += 100) {
      const std::string_view piece = part.substr(at, 100);
      ASSERT_EQ(write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
      Settle(follow);
    }
    close(fd);
    Settle(follow);
  }
  files.ExpectAnalysedAs({log}, follow);
}

// A clock that moves only when told: batches come at most once per interval.
struct TestClock {
  FollowOptions::Clock::time_point now{std::chrono::hours{1}};
};

TEST(FollowLogs, BatchesWaitForTheirIntervalAndAWakeWritesTheLast) {
  FollowFiles files;
  files.dir.Write("game.log", "");
  TestClock clock;
  FollowOptions options;
  options.batch_interval = 100ms;
  options.clock = [&clock] { return clock.now; };
  FollowLogs follow(files.database, {files.log}, {}, options);
  test::AppendToFile(files.log, CrLf(Display(9, "Port : Nine, 0", "10")));
  EXPECT_EQ(follow.Step(0ms), FollowStep::kWorked);
  EXPECT_EQ(RecordOf(files.dir.Read("MAP.DAT"), 9).AllInfo, 1) << "the first batch is due at once";

  // Lines without a display wait for the interval; a display with all its lines is merged
  // at once, but a second one before the interval is over waits for it.
  const std::string prompt = CrLf({"Command [TL=00:00:00]:[9] (?=Help)? :"});
  test::AppendToFile(files.log, prompt);
  Settle(follow);
  EXPECT_EQ(follow.Batches(), 1u);
  test::AppendToFile(files.log, CrLf(Display(12, "Port : Twelve, 3", "13")));
  Settle(follow);
  EXPECT_EQ(follow.Batches(), 2u);
  EXPECT_EQ(RecordOf(files.dir.Read("MAP.DAT"), 12).AllInfo, 1);
  test::AppendToFile(files.log, CrLf(Display(15, "Port : Fifteen, 2", "16")) + kCutDisplay);
  Settle(follow);
  EXPECT_EQ(RecordOf(files.dir.Read("MAP.DAT"), 15), SectorRecord{}) << "not due yet";
  clock.now += 99ms;
  Settle(follow);
  EXPECT_EQ(RecordOf(files.dir.Read("MAP.DAT"), 15), SectorRecord{});
  clock.now += 1ms;
  Settle(follow);
  EXPECT_EQ(RecordOf(files.dir.Read("MAP.DAT"), 15).AllInfo, 1);
  EXPECT_EQ(follow.Batches(), 3u);
  EXPECT_EQ(RecordOf(files.dir.Read("MAP.DAT"), 44), SectorRecord{}) << "cut: it waits";

  // The wake-up, as a signal's handler gives it: the lines waiting are written, the cut
  // display read as the end of the log reads it, and the follow is over.
  test::AppendToFile(files.log, CrLf(Display(20, "Port : None", "21")) + kCutDisplay);
  const WakeEvent wake;
  wake.Wake();
  EXPECT_EQ(follow.Step(1h, &wake), FollowStep::kStopped);
  EXPECT_EQ(follow.Step(1h, &wake), FollowStep::kStopped);
  files.ExpectAnalysedAs(
      {CrLf(Display(9, "Port : Nine, 0", "10")) + prompt +
       CrLf(Display(12, "Port : Twelve, 3", "13")) + CrLf(Display(15, "Port : Fifteen, 2", "16")) +
       kCutDisplay + CrLf(Display(20, "Port : None", "21")) + kCutDisplay},
      follow);
}

TEST(FollowLogs, WhatAnotherProgramWroteBetweenBatchesIsKept) {
  FollowFiles files;
  files.dir.Write("game.log", CrLf(Display(7, "Port : Seven, 1", "")));
  FollowLogs follow(files.database, {files.log}, {}, NoInterval());
  Settle(follow);
  ASSERT_EQ(RecordOf(files.dir.Read("MAP.DAT"), 7).PortName, test::Padded("Seven"));

  // An import through the front door, under its own exclusive lock: the follow holds none
  // between batches.
  {
    std::unique_ptr<MapDatabase> map = OpenMapDatabaseOrThrow(
        ChoiceOfPath(files.database), DatabaseAccess::Write, LockWait{[](int) {}, 0});
    SectorView imported = map->ReadSector(100);
    imported.State = KnownState::Complete;
    imported.PortClass = 2;
    imported.PortName = "Imported";
    imported.Warps = {101, 102};
    SectorView twelve = map->ReadSector(12);
    twelve.State = KnownState::Complete;
    twelve.PortClass = 0;
    twelve.PortName = "Theirs";
    twelve.Warps = {1};
    const SectorView views[] = {imported, twelve};
    ASSERT_EQ(map->WriteSectors(views), 2);
    map->Close();
  }
  const std::string imported = test::RecordBytes(files.dir.Read("MAP.DAT"), 100);

  test::AppendToFile(files.log, CrLf(test::Join({Display(7, "Port : Seven, 1", "8, 9"),
                                                 Display(12, "Port : Twelve, 3", "13")})));
  Settle(follow);
  const std::string after = files.dir.Read("MAP.DAT");
  EXPECT_EQ(test::RecordBytes(after, 100), imported);
  EXPECT_EQ(RecordOf(after, 7).AllInfo, 1);
  // Complete in the file when the batch read it: the rules leave it as the import wrote it.
  EXPECT_EQ(RecordOf(after, 12).PortName, test::Padded("Theirs"));
}

TEST(FollowLogs, ReportsEachSectorLearnedOrChangedOnce) {
  FollowFiles files;
  files.dir.Write("game.log", "");
  std::vector<SectorView> reports;
  FollowLogs follow(
      files.database, {files.log}, [&](const SectorView& sector) { reports.push_back(sector); },
      NoInterval());
  test::AppendToFile(
      files.log,
      CrLf(test::Join({Display(7, "Port : Seven, 1", ""), Display(7, "Port : Seven, 1", "")})));
  Settle(follow);
  ASSERT_EQ(reports.size(), 1u) << "the same display twice changes the record once";
  EXPECT_EQ(reports[0].Sector, 7);
  EXPECT_EQ(reports[0].State, KnownState::Seen);
  test::AppendToFile(files.log,
                     CrLf(test::Join({Display(7, "Port : Seven, 1", ""),  // no change
                                      Display(190, "Port : Stargate Alpha, 3", "191, 200"),
                                      Display(3, "Port : Three, 2", "4")})));  // complete
  Settle(follow);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].Sector, 190);
  EXPECT_EQ(reports[1].State, KnownState::Complete);
  EXPECT_EQ(reports[1].PortClass, 3);
  EXPECT_EQ(reports[1].PortName, "Stargate Alpha");
  EXPECT_EQ(reports[1].Warps, (std::vector<int>{191, 200}));
}

TEST(FollowLogs, LinesWaitWhileAnotherProgramHoldsTheLock) {
  FollowFiles files;
  files.dir.Write("game.log", "");
  FollowLogs follow(files.database, {files.log}, {}, NoInterval());
  RecordFile other(kSectorRecordSize);
  other.Open(files.database);
  ASSERT_TRUE(other.TryLock(LockKind::Shared));
  test::AppendToFile(files.log, CrLf(Display(9, "Port : Nine, 0", "10")));
  follow.Step(0ms);
  EXPECT_TRUE(follow.LockBusy());
  EXPECT_EQ(RecordOf(files.dir.Read("MAP.DAT"), 9), SectorRecord{});
  other.Unlock();
  Settle(follow);
  EXPECT_FALSE(follow.LockBusy());
  EXPECT_EQ(RecordOf(files.dir.Read("MAP.DAT"), 9).AllInfo, 1);
}

TEST(FollowLogs, TheDatabaseLostIsARuntimeErrorWithWhatWasWrittenKept) {
  FollowFiles files;
  files.dir.Write("game.log", CrLf(Display(9, "Port : Nine, 0", "10")));
  FollowLogs follow(files.database, {files.log}, {}, NoInterval());
  Settle(follow);
  ASSERT_EQ(unlink(files.database.c_str()), 0);
  test::AppendToFile(files.log, CrLf(Display(12, "Port : Twelve, 3", "13")));
  try {
    Settle(follow);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
  const std::string kept = files.dir.Read("MAP.DAT");
  ASSERT_EQ(kept.size(), static_cast<std::size_t>(kDatabaseFileSize));
  EXPECT_EQ(RecordOf(kept, 9).AllInfo, 1);
  EXPECT_EQ(RecordOf(kept, 12), SectorRecord{});
}

}  // namespace
}  // namespace quarnel
