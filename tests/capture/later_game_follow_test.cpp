// The follow of growing logs into a .db map of the later game, driven step by step: however
// the log was written (in small pieces, cut, rotated), the map ends as AnalyseLaterLog of
// each content the log held, in the order written; a display is merged when its warp line
// has arrived; what another writer committed between two batches is kept.
#include "capture/later_game_follow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "capture/follow_steps.h"
#include "database/sqlite_connection.h"
#include "database/sqlite_map_store.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

using namespace std::chrono_literals;
using sqlite_map::SqliteMapStore;
using sqlite_map::StoreAccess;
using test::NoInterval;
using test::Settle;

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Displays with keyed and continued lines, a probe's display without warps, a wrapped warp
// list, prompts, a plot, a scan and a port report.
const std::string kLogA = Lines({
    "Command [TL=00:00:05]:[190] (?=Help)? : D",
    "",
    "Sector  : 190 in The Federation.",
    "Beacon  : FedSpace, FedLaw Enforced",
    "Ports   : Stargate Alpha I, Class 9 (Special) (StarDock)",
    "Planets : (M) Terra",
    "Traders : Captain Zyrain, w/ 500 ftrs,",
    "           in Unidentified Ship (Merchant Cruiser)",
    "Warps to Sector(s) :  39 - 79 - 199 - 274 - 776 - 815",
    "",
    "Command [TL=00:00:09]:[279] (?=Help)? : D",
    "Sector  : 279 in uncharted space.",
    "Ports   : Grav, Class 7 (SSS)",
    "Fighters: 20 (yours) [Defensive]",
    "NavHaz  : 5% (Space Debris/Asteroids)",
    "Warps to Sector(s) :  (578) - 705 - 810 -",
    "   844 - 877",
    "Commerce report for Grav: 12:01:05 PM",
    "Fuel Ore   Selling    2500    100%       0",
    "Organics   Selling     850     85%      12",
    "Equipment  Selling     300     30%       0",
    "",
    "The shortest path (3 hops, 9 turns) from sector 279 to sector 12 is:",
    "279 > 705 > (13) > 12",
    "",
    "Sector  2921  ==>           1500  Warps : 2    NavHaz :     0%    Anom : No",
});
// A probe's display without its warp line, then a display the log ends in.
const std::string kProbe =
    Lines({"Sector  : 13 in uncharted space.", "Ports   : Ruin, Class 1 (BBS)", "",
           "Command [TL=00:01:00]:[705] (?=Help)? : D"});
const std::string kCut =
    Lines({"Sector  : 705 in uncharted space.", "Ports   : Cut, Class 2 (BSB)"});
const std::string kLogB = Lines({
    "Command [TL=00:02:00]:[12] (?=Help)? : D",
    "Sector  : 12 in uncharted space.",
    "Warps to Sector(s) :  13 - 279",
    "Sector  : 279 in uncharted space.",
    "Ports   : Grav, Class 7 (SSS)",
    "Warps to Sector(s) :  705 - 12",
});

// The same lines as a raw capture writes them: colours, and each line ended CR, ESC[0m, LF.
std::string RawCapture(const std::string& plain) {
  std::string out;
  std::size_t line = 0;
  for (std::size_t at = 0; at < plain.size(); ++line) {
    const std::size_t end = plain.find("\r\n", at);
    out += "\x1b[1;3" + std::to_string(line % 8) + "m" + plain.substr(at, end - at) + "\r\x1b[0m\n";
    at = end + 2;
  }
  return out;
}

// Everything the map holds, for comparing two maps.
struct MapContents {
  int Sectors = 0;
  std::vector<sqlite_map::StoredSector> All;
  std::optional<sqlite_map::CurrentSector> Current;
  std::string NewestTime;
  friend bool operator==(const MapContents&, const MapContents&) = default;
};

MapContents ContentsOf(const std::string& path) {
  {
    sqlite_map::Connection check(path, sqlite_map::Connection::Mode::kReadOnly, 0);
    EXPECT_EQ(check.QueryText("PRAGMA integrity_check"), "ok");
  }
  SqliteMapStore map = SqliteMapStore::Open(path, StoreAccess::kRead);
  return {map.SectorCount(), map.ReadAll(), map.Current(), map.NewestTime()};
}

struct LaterFollowTest : ::testing::Test {
  test::ScratchDir dir;
  std::string map = dir.File("alpha.db");
  std::string log = dir.File("game.log");

  void SetUp() override { SqliteMapStore::Create(map, 0); }

  // The follow is over: each content analysed in turn under the log's name into a new map,
  // which must be the follow's.
  void ExpectAnalysedAs(const std::vector<std::string>& contents) {
    const std::string expected = dir.File("expected.db");
    for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((expected + suffix).c_str());
    {
      SqliteMapStore store = SqliteMapStore::Create(expected, 0);
      for (const std::string& content : contents) {
        dir.Write("game.log", content);
        TextFile text;
        text.Open(log);
        later_game::AnalyseLaterLog(text, store);
      }
    }
    const MapContents want = ContentsOf(expected), got = ContentsOf(map);
    EXPECT_GT(want.Sectors, 0);
    EXPECT_EQ(got.Sectors, want.Sectors);
    ASSERT_EQ(got.All.size(), want.All.size());
    for (std::size_t s = 0; s < want.All.size(); ++s)
      EXPECT_EQ(got.All[s], want.All[s]) << "sector " << s + 1;
    EXPECT_EQ(got.Current, want.Current);
    EXPECT_EQ(got.NewestTime, want.NewestTime);
  }

  sqlite_map::StoredSector Sector(int sector) {
    SqliteMapStore store = SqliteMapStore::Open(map, StoreAccess::kRead);
    if (sector > store.SectorCount()) return {};
    return store.ReadSector(sector);
  }
};

TEST_F(LaterFollowTest, GrowthInSmallWritesGivesOneAnalysisOfTheWholeLog) {
  for (const bool raw : {false, true})
    for (const std::size_t piece : {1u, 5u, 64u}) {
      SCOPED_TRACE((raw ? "raw, pieces of " : "plain, pieces of ") + std::to_string(piece));
      ::unlink(map.c_str());
      SqliteMapStore::Create(map, 0);
      dir.Write("game.log", "");
      const std::string text = raw ? RawCapture(kLogA + kProbe + kLogB) : kLogA + kProbe + kLogB;
      {
        FollowLaterLogs follow(map, {log}, {}, NoInterval());
        for (std::size_t at = 0; at < text.size(); at += piece) {
          test::AppendToFile(log, std::string_view(text).substr(at, piece));
          Settle(follow);
        }
        EXPECT_EQ(follow.Totals(0).Displays, 5u);
      }
      ExpectAnalysedAs({text});
    }
}

TEST_F(LaterFollowTest, ADisplayIsMergedWhenItsWarpLineArrivesAndWaitsWhileCut) {
  dir.Write("game.log", "");
  FollowLaterLogs follow(map, {log}, {}, NoInterval());
  const std::vector<std::string> display = {"Sector  : 12 in uncharted space.",
                                            "Ports   : Twelve, Class 3 (SBB)",
                                            "Warps to Sector(s) :  13 - (14)"};
  for (const std::string& line : display) {
    EXPECT_EQ(Sector(12).State, KnownState::Unknown) << "before: " << line;
    test::AppendToFile(log, line + "\r\n");
    Settle(follow);
  }
  const sqlite_map::StoredSector merged = Sector(12);
  EXPECT_EQ(merged.State, KnownState::Complete);
  ASSERT_TRUE(merged.Port.has_value());
  EXPECT_EQ(merged.Port->Name, "Twelve");
  EXPECT_EQ(merged.Warps.size(), 2u);

  // A wake ends the follow: the display cut at the end is given as far as it was seen.
  test::AppendToFile(log, kCut);
  Settle(follow);
  EXPECT_EQ(Sector(705).State, KnownState::Unknown) << "cut: it waits";
  const WakeEvent wake;
  wake.Wake();
  EXPECT_EQ(follow.Step(1h, &wake), FollowStep::kStopped);
  EXPECT_EQ(Sector(705).State, KnownState::Seen);
  ExpectAnalysedAs({Lines(display) + kCut});
}

TEST_F(LaterFollowTest, ATruncatedOrRotatedLogIsReadAgainFromItsStart) {
  enum class Change { kTruncated, kRotated, kRemoved };
  for (const Change change : {Change::kTruncated, Change::kRotated, Change::kRemoved}) {
    SCOPED_TRACE(static_cast<int>(change));
    ::unlink(map.c_str());
    SqliteMapStore::Create(map, 0);
    dir.Write("game.log", kLogA + kCut);
    {
      FollowLaterLogs follow(map, {log}, {}, NoInterval());
      Settle(follow);
      EXPECT_EQ(Sector(705).State, KnownState::Seen) << "a plot step's end, not the cut display";
      switch (change) {
        case Change::kTruncated:
          ASSERT_EQ(truncate(log.c_str(), 0), 0);
          break;
        case Change::kRotated:
          ASSERT_EQ(std::rename(log.c_str(), dir.File("game.log.1").c_str()), 0);
          dir.Write("game.log", "");
          break;
        case Change::kRemoved:
          ASSERT_EQ(::unlink(log.c_str()), 0);
          break;
      }
      Settle(follow);
      test::AppendToFile(log, kLogB.substr(0, 50));
      Settle(follow);
      test::AppendToFile(log, kLogB.substr(50));
      Settle(follow);
      EXPECT_EQ(follow.Totals(0).Displays, 5u);
    }
    // What the log held before was over: its cut display read as a log that ends there.
    ExpectAnalysedAs({kLogA + kCut, kLogB});
  }
}

TEST_F(LaterFollowTest, ReportsEachSectorLearnedOrChangedAndKeepsTheCurrentSector) {
  dir.Write("game.log", "");
  std::vector<SectorView> reports;
  FollowLaterLogs follow(
      map, {log}, [&](const SectorView& sector) { reports.push_back(sector); }, NoInterval());
  const std::string twelve =
      Lines({"Command [TL=00:00:01]:[12] (?=Help)? : D", "Sector  : 12 in uncharted space.",
             "Ports   : Twelve, Class 3 (SBB)", "Warps to Sector(s) :  13"});
  test::AppendToFile(log, twelve + twelve);
  Settle(follow);
  ASSERT_EQ(reports.size(), 1u) << "the same display twice is one change";
  EXPECT_EQ(reports[0].Sector, 12);
  EXPECT_EQ(reports[0].State, KnownState::Complete);
  EXPECT_EQ(reports[0].PortClass, 3);
  EXPECT_EQ(reports[0].PortName, "Twelve");
  EXPECT_EQ(reports[0].Warps, (std::vector<int>{13}));

  test::AppendToFile(log,
                     twelve + Lines({"Command [TL=00:00:02]:[13] (?=Help)? : D",
                                     "Sector  : 13 in uncharted space.", "Warps to Sector(s) :  12",
                                     "Command [TL=00:00:03]:[13] (?=Help)? :"}));
  Settle(follow);
  ASSERT_EQ(reports.size(), 2u) << "12 shown again as it was is no change";
  EXPECT_EQ(reports[1].Sector, 13);
  SqliteMapStore store = SqliteMapStore::Open(map, StoreAccess::kRead);
  ASSERT_TRUE(store.Current().has_value());
  EXPECT_EQ(store.Current()->Sector, 13);
  EXPECT_EQ(store.Current()->Line, 16);
}

TEST_F(LaterFollowTest, WhatAnotherWriterCommittedBetweenBatchesIsKept) {
  const std::string twelve =
      Lines({"Sector  : 12 in uncharted space.", "Warps to Sector(s) :  13"});
  dir.Write("game.log", twelve);
  FollowLaterLogs follow(map, {log}, {}, NoInterval());
  Settle(follow);
  {
    SqliteMapStore other = SqliteMapStore::Open(map, StoreAccess::kWrite);
    other.BeginBatch();
    other.SetComplete(40, std::vector<int>{41, 42}, sqlite_map::WarpSource::kImport, {});
    other.SetComplete(12, std::vector<int>{99}, sqlite_map::WarpSource::kImport, {});
    other.CommitBatch();
  }
  // 12 shown again with the warps the follow wrote before: the map has others now, so they
  // are written again.
  test::AppendToFile(
      log, twelve + Lines({"Sector  : 13 in uncharted space.", "Warps to Sector(s) :  12"}));
  Settle(follow);
  EXPECT_EQ(Sector(40).State, KnownState::Complete);
  EXPECT_EQ(Sector(40).Warps.size(), 2u);
  ASSERT_EQ(Sector(12).Warps.size(), 1u);
  EXPECT_EQ(Sector(12).Warps[0].To, 13);
  EXPECT_EQ(Sector(13).State, KnownState::Complete);
}

// A batch while another writer holds the map is kept back, its lines waiting, and written
// whole by the first batch after.
TEST_F(LaterFollowTest, ABatchWhileAnotherWriterHoldsTheMapWaitsForTheNext) {
  dir.Write("game.log", kLogB);
  FollowLaterLogs follow(map, {log}, {}, NoInterval());
  {
    SqliteMapStore other = SqliteMapStore::Open(map, StoreAccess::kWrite);
    other.BeginBatch();
    for (int i = 0; i < 50 && follow.Step(0ms) == FollowStep::kWorked; ++i) {
    }
    EXPECT_FALSE(follow.WriteBatch().Written);
    EXPECT_TRUE(follow.LockBusy());
    other.SetComplete(40, std::vector<int>{41}, sqlite_map::WarpSource::kImport, {});
    other.CommitBatch();
  }
  EXPECT_EQ(Sector(12).State, KnownState::Unknown);
  EXPECT_TRUE(follow.WriteBatch().Written);
  EXPECT_FALSE(follow.LockBusy());
  EXPECT_EQ(Sector(12).State, KnownState::Complete);
  EXPECT_EQ(Sector(279).State, KnownState::Complete);
  EXPECT_EQ(Sector(40).State, KnownState::Complete);
}

// Two logs followed together into one map: what the other log's batch wrote of a sector is
// what the next batch of this one applies its lines to.
TEST_F(LaterFollowTest, TwoLogsFollowedTogetherEachSeeWhatTheOtherWrote) {
  const std::string other = dir.File("other.log");
  const auto twelve = [](const std::string& warps) {
    return Lines({"Sector  : 12 in uncharted space.", "Warps to Sector(s) :  " + warps});
  };
  dir.Write("game.log", twelve("13"));
  dir.Write("other.log", "");
  FollowLaterLogs follow(map, {log, other}, {}, NoInterval());
  Settle(follow);
  test::AppendToFile(other, twelve("14"));
  Settle(follow);
  ASSERT_EQ(Sector(12).Warps.size(), 1u);
  EXPECT_EQ(Sector(12).Warps[0].To, 14);
  test::AppendToFile(log,
                     twelve("13"));  // the warps this log wrote before, but no longer the map's
  Settle(follow);
  ASSERT_EQ(Sector(12).Warps.size(), 1u);
  EXPECT_EQ(Sector(12).Warps[0].To, 13);
  EXPECT_EQ(follow.Totals(0).Displays, 2u);
  EXPECT_EQ(follow.Totals(1).Displays, 1u);
}

TEST_F(LaterFollowTest, TheMapLostIsARuntimeErrorWithTheBatchesBeforeKept) {
  for (const bool deleted : {true, false}) {
    SCOPED_TRACE(deleted ? "deleted" : "replaced");
    for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((map + suffix).c_str());
    SqliteMapStore::Create(map, 0);
    dir.Write("game.log", kLogB);
    {
      FollowLaterLogs follow(map, {log}, {}, NoInterval());
      Settle(follow);
      ASSERT_EQ(::unlink(map.c_str()), 0);
      if (!deleted) SqliteMapStore::Create(map, 3);
      test::AppendToFile(log, kLogA);
      try {
        Settle(follow);
        ADD_FAILURE() << "no error";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code(), kFileNotFound);
      }
    }
    // A deleted map is written back with every batch committed before, and nothing of the
    // batch the loss stopped; a file put in its place is left as it was.
    const MapContents kept = ContentsOf(map);
    if (deleted) {
      EXPECT_EQ(kept.Sectors, 705);
      ASSERT_EQ(kept.All.size(), 705u);
      EXPECT_EQ(kept.All[12 - 1].State, KnownState::Complete);
      EXPECT_EQ(kept.All[190 - 1].State, KnownState::Unknown);
    } else {
      EXPECT_EQ(kept.Sectors, 3);
    }
  }
}

}  // namespace
}  // namespace quarnel
