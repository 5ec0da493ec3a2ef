// The later game's logs merged into its SQLite map: each rule of the merge on a small log
// with the map it must leave, a second analysis of the same logs changing nothing, and a run
// killed at a batch's edge finished by a second run as if it had never been cut.
#include "capture/later_game_merge.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "database/sqlite_connection.h"
#include "database/sqlite_map_store.h"
#include "platform/runtime_error.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace quarnel::later_game {
namespace {

using sqlite_map::SqliteMapStore;
using sqlite_map::StoreAccess;
using sqlite_map::StoredSector;
using sqlite_map::StoredWarp;
using sqlite_map::WarpSource;

// The map's values by the names these tests use, in one place, for when the store's types
// change their names.
using MapSeenAt = quarnel::SeenAt;
using MapLine = quarnel::DisplayLine;
using MapFighters = quarnel::Fighters;
using MapDensity = quarnel::DensityScan;
constexpr auto kUnknown = KnownState::Unknown;
constexpr auto kSeen = KnownState::Seen;
constexpr auto kComplete = KnownState::Complete;

// Every entry ends in a line feed, the last one too, so no log ends in an unfinished line. The
// entry at index n becomes line n + 1 of the log, which is how the line numbers in the checks
// below are counted; an empty entry counts as a line.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Every row of every table of the map, in key order, one line each: two maps are the same
// when these are.
std::string Rows(const std::string& path) {
  // The columns are not named, so a column added to one of these tables takes part in the
  // comparison by itself; a new table must be added here.
  static constexpr const char* kTables[] = {
      "SELECT * FROM meta",
      "SELECT * FROM sectors ORDER BY number",
      "SELECT * FROM warps ORDER BY from_sector, to_sector",
      "SELECT * FROM sector_lines ORDER BY sector, position",
      "SELECT * FROM port_reports ORDER BY sector, product",
  };
  sqlite3* db = nullptr;
  // EXPECT and not ASSERT, here and below: a fatal assertion returns without a value, which a
  // function returning a string cannot do. Read-only also means that a wrong path is an error and
  // not a new empty map.
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::string rows;
  for (const char* query : kTables) {
    // The query heads its rows, so rows of one table cannot pass for those of the next, and a
    // failed comparison shows which table differs.
    rows += std::string(query) + "\n";
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, query, -1, &statement, nullptr), SQLITE_OK) << query;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        // The text belongs to SQLite and lasts only until the next step or finalize, so it is
        // copied at once. A null pointer stands for SQL NULL and is written as a word, to keep it
        // apart from an empty text, which leaves nothing between the bars.
        const unsigned char* text = sqlite3_column_text(statement, column);
        rows += text ? reinterpret_cast<const char*>(text) : "NULL";
        rows += '|';
      }
      rows += '\n';
    }
    // Finalized before the connection is closed: sqlite3_close refuses with SQLITE_BUSY while a
    // statement is still open.
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return rows;
}

// Maps are made through NewMap, which lists them, so that TearDown can check the file of every map
// a test made, whatever the test itself compared.
struct LaterMergeTest : ::testing::Test {
  test::ScratchDir dir;
  std::vector<std::string> maps;

  // With the default of 0 the map starts without sectors, and the count a test finds afterwards
  // comes from its log alone.
  std::string NewMap(const std::string& name, int sectors = 0) {
    const std::string path = dir.File(name);
    SqliteMapStore::Create(path, sectors);
    maps.push_back(path);
    return path;
  }

  // The log analysed into the map, with a batch every `batch_lines` lines when given.
  static LaterLogTotals Analyse(const std::string& map_path, const std::string& log_path,
                                std::uint64_t batch_lines = 0) {
    // Store and log are both local, so they are closed on return and the caller can open the same
    // map again to read it.
    SqliteMapStore map = SqliteMapStore::Open(map_path, StoreAccess::kWrite);
    TextFile log;
    log.Open(log_path);
    LaterBatchDue due;
    // Without a batch size the function stays empty, which also keeps the remainder from dividing
    // by zero. With 100 it answers true at 100, 200 and so on, and false at a count such as 150.
    if (batch_lines > 0) due = [=](std::uint64_t lines) { return lines % batch_lines == 0; };
    return AnalyseLaterLog(log, map, due);
  }

  // A new map of these lines alone.
  SqliteMapStore MapOf(const std::vector<std::string>& lines) {
    // The number of maps made so far gives the name: map0.db, then map1.db. NewMap adds to the
    // list, so two calls in one test get different files.
    const std::string path = NewMap("map" + std::to_string(maps.size()) + ".db");
    Analyse(path, dir.Write("capture.log", Joined(lines)));
    return SqliteMapStore::Open(path, StoreAccess::kRead);
  }

  // This runs after the test's body, when its local stores are closed, and before the fixture
  // removes its directory; a failed assertion in the body does not skip it. foreign_key_check
  // gives one row for each broken reference, so an empty text means there are none.
  void TearDown() override {
    for (const std::string& path : maps) {
      sqlite_map::Connection check(path, sqlite_map::Connection::Mode::kReadOnly, 0);
      EXPECT_EQ(check.QueryText("PRAGMA integrity_check"), "ok") << path;
      EXPECT_EQ(check.QueryText("PRAGMA foreign_key_check"), "") << path;
    }
  }
};

// The vectors are compared place by place, so the targets must be listed in the order in which the
// map gives them back.
std::vector<StoredWarp> WarpsFrom(int from, std::initializer_list<int> to, WarpSource source) {
  std::vector<StoredWarp> warps;
  for (const int sector : to) warps.push_back({from, sector, source});
  return warps;
}

// --- the rules, each on a small log ---------------------------------------------------

struct RuleCase {
  // Shown by SCOPED_TRACE with each failure, since all the rules run inside one test.
  const char* name;
  std::vector<std::string> lines;
  // Gets the finished map, opened for reading. A failed ASSERT in it leaves only this function, so
  // the rules after it still run.
  std::function<void(SqliteMapStore&)> check;
};

const std::vector<std::string> kGravDisplay = {
    "Sector  : 279 in uncharted space.",       "Beacon  : Keep out",
    "Ports   : Grav, Class 7 (SSS)",           "Planets : (M) Terra",
    "Fighters: 20 (yours) [Defensive]",        "NavHaz  : 5% (Space Debris/Asteroids)",
    "Warps to Sector(s) :  (578) - 705 - 810",
};

// Docked at 279 after its display: lines 8 to 12, the report's own at line 9.
constexpr const char* kGravReportTime = "03:14:15 PM Sat Apr 01, 2028";
// The report names the port and not its sector: 279 comes from the prompt before it. The time in
// the second line must stay the same text as kGravReportTime, which the checks compare with.
const std::vector<std::string> kGravReport = {
    "Command [TL=00:00:30]:[279] (?=Help)? : P",
    "Commerce report for Grav: 03:14:15 PM Sat Apr 01, 2028",
    "Fuel Ore   Selling    2500    100%       0",
    "Organics   Buying      850     85%      12",
    "Equipment  Selling   1,380      7%       0",
};

// Takes the first list by value, so the shared constants are extended as copies and stay as they
// are for the other rules.
std::vector<std::string> With(std::vector<std::string> first,
                              const std::vector<std::string>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// Built at start-up from kGravDisplay and kGravReport, which must stay above it: objects of one
// source file are initialized in the order they are defined.
const RuleCase kRules[] = {
    {"a display makes its sector complete with what it shows", kGravDisplay,
     [](SqliteMapStore& map) {
       const StoredSector s = map.ReadSector(279);
       EXPECT_EQ(s.State, kComplete);
       // 578 stands in brackets in the log and is stored like the other two; the brackets are no
       // part of the warp.
       EXPECT_EQ(s.Warps, WarpsFrom(279, {578, 705, 810}, WarpSource::kDisplay));
       ASSERT_TRUE(s.Port);
       EXPECT_EQ(*s.Port, (sqlite_map::PortFacts{"Grav", 7, "SSS", false}));
       EXPECT_EQ(s.Display.Region, "uncharted space");
       EXPECT_EQ(s.Display.Beacon, "Keep out");
       EXPECT_EQ(s.Display.NavHaz, 5);
       ASSERT_TRUE(s.Display.SectorFighters);
       EXPECT_EQ(*s.Display.SectorFighters, (MapFighters{20, "yours", "Defensive"}));
       // Fighters and NavHaz are kept twice, as parsed values and as the text shown, while the
       // beacon and the port have fields of their own and do not appear among these lines.
       const std::vector<MapLine> lines = {{"Planets", "(M) Terra"},
                                           {"Fighters", "20 (yours) [Defensive]"},
                                           {"NavHaz", "5% (Space Debris/Asteroids)"}};
       EXPECT_EQ(s.Display.Lines, lines);
       // The log's name is taken from the value under test, so only the line and the time are
       // really compared. The time is empty because nothing in this log gave one.
       EXPECT_EQ(s.DisplayAt, (MapSeenAt{s.DisplayAt->Log, 1, ""}));
       // Being named as a warp's target does not make a sector seen, but it does make the universe
       // large enough to hold it: 810 is the highest number in the display.
       EXPECT_EQ(map.ReadSector(578).State, kUnknown);
       EXPECT_EQ(map.SectorCount(), 810);
     }},
    {"a later display replaces the warps, the port and the hazards",
     With(kGravDisplay, {"Sector  : 279 in uncharted space.", "Warps to Sector(s) :  705 - 900"}),
     [](SqliteMapStore& map) {
       const StoredSector s = map.ReadSector(279);
       EXPECT_EQ(s.State, kComplete);
       // Replaced and not joined: 578 and 810 are gone, although only the first display had them.
       EXPECT_EQ(s.Warps, WarpsFrom(279, {705, 900}, WarpSource::kDisplay));
       EXPECT_FALSE(s.Port);  // destroyed
       EXPECT_EQ(s.PortAt->Line, 8);
       EXPECT_EQ(s.Display.Beacon, "");
       EXPECT_FALSE(s.Display.SectorFighters);
       EXPECT_FALSE(s.Display.NavHaz);
       EXPECT_TRUE(s.Display.Lines.empty());
       EXPECT_EQ(s.LastSeen->Line, 8);
     }},
    {"a probe's display without warps makes an unknown sector seen",
     {"Sector  : 4000 in uncharted space. (unexplored)", "Ports   : Wolf, Class 1",
      "Command [TL=00:00:09]:[1] (?=Help)? :"},
     [](SqliteMapStore& map) {
       const StoredSector s = map.ReadSector(4000);
       EXPECT_EQ(s.State, kSeen);
       EXPECT_TRUE(s.Warps.empty());
       // The line gives only the class, without its letters; BBS is worked out from class 1.
       EXPECT_EQ(*s.Port, (sqlite_map::PortFacts{"Wolf", 1, "BBS", false}));
     }},
    {"a probe's display updates what it shows and keeps the rest",
     With(kGravDisplay,
          {"Sector  : 279 in uncharted space.", "Fighters: 3 (belong to Zyrain) [Offensive]",
           "Mines   : 7 (Type 1 Armid)", ""}),
     [](SqliteMapStore& map) {
       // The blank line ends this display before any warp line, so it counts as a partial view: it
       // may add and replace, but what it does not mention is no proof that it is gone.
       const StoredSector s = map.ReadSector(279);
       EXPECT_EQ(s.State, kComplete);
       EXPECT_EQ(s.Warps, WarpsFrom(279, {578, 705, 810}, WarpSource::kDisplay));
       EXPECT_EQ(s.Port->Name, "Grav");
       EXPECT_EQ(s.Display.Beacon, "Keep out");
       EXPECT_EQ(s.Display.NavHaz, 5);
       EXPECT_EQ(*s.Display.SectorFighters, (MapFighters{3, "belong to Zyrain", "Offensive"}));
       EXPECT_EQ(s.Display.Mines, 7);
       // The labels just shown come first, in the order shown, then the older ones that were not
       // shown again, in their old order. Fighters therefore has its new text in front, and
       // Planets and NavHaz follow from the first display.
       const std::vector<MapLine> lines = {{"Fighters", "3 (belong to Zyrain) [Offensive]"},
                                           {"Mines", "7 (Type 1 Armid)"},
                                           {"Planets", "(M) Terra"},
                                           {"NavHaz", "5% (Space Debris/Asteroids)"}};
       EXPECT_EQ(s.Display.Lines, lines);
       EXPECT_EQ(s.DisplayAt->Line, 8);
     }},
    {"a plot's steps are warps of sectors not complete, which it makes seen",
     {"Sector  : 2 in uncharted space.", "Warps to Sector(s) :  1 - 5",
      "The shortest path (3 hops, 9 turns) from sector 1 to sector 4 is:", "1 > 2 >", "(3) > (4)"},
     [](SqliteMapStore& map) {
       EXPECT_EQ(map.ReadSector(1).State, kSeen);
       EXPECT_EQ(map.ReadSector(1).Warps, WarpsFrom(1, {2}, WarpSource::kPlot));
       // The plot also steps from 2 to 3, but sector 2 is complete by its display, so its list
       // stays 1 and 5 and gains no plot warp.
       EXPECT_EQ(map.ReadSector(2).Warps, WarpsFrom(2, {1, 5}, WarpSource::kDisplay));
       EXPECT_EQ(map.ReadSector(3).State, kSeen);
       // The path is wrapped after "2 >", and its second line goes on from there; brackets around
       // a number do not matter here either.
       EXPECT_EQ(map.ReadSector(3).Warps, WarpsFrom(3, {4}, WarpSource::kPlot));
       EXPECT_EQ(map.ReadSector(4).State, kSeen);
       EXPECT_TRUE(map.ReadSector(4).Warps.empty());
       EXPECT_EQ(map.ReadSector(4).LastSeen->Line, 3);
     }},
    {"an interrogation warp dump completes its sector, replacing plot steps",
     {": ", "9 > 11", "    9     2    10   219", "   10     9", ": ENDINTERROG"},
     [](SqliteMapStore& map) {
       EXPECT_EQ(map.ReadSector(9).State, kComplete);
       // The plot step gave 9 a warp to 11 first; the dump line then puts its own three targets in
       // place of it. 11 is absent here and yet stays seen, as checked below.
       EXPECT_EQ(map.ReadSector(9).Warps, WarpsFrom(9, {2, 10, 219}, WarpSource::kDump));
       EXPECT_EQ(map.ReadSector(10).Warps, WarpsFrom(10, {9}, WarpSource::kDump));
       EXPECT_EQ(map.ReadSector(11).State, kSeen);
       EXPECT_EQ(map.Counts().Complete, 2);
     }},
    {"a port dump sets the class only where it is not known, and always the figures",
     With(kGravDisplay, {":", "    2 - 2520 100%    850 100% - 2380 100%",
                         "  279 - 100  50%    200  60%    300  70%", ": ENDINTERROG"}),
     [](SqliteMapStore& map) {
       const StoredSector two = map.ReadSector(2);
       EXPECT_EQ(two.State, kSeen);
       // A minus before a figure means that the port buys: "- 2520", "850", "- 2380" reads as buy,
       // sell, buy, so BSB, which is class 2. A dump has no port name, hence the empty text.
       EXPECT_EQ(*two.Port, (sqlite_map::PortFacts{"", 2, "BSB", false}));
       ASSERT_TRUE(two.Reports[0] && two.Reports[1] && two.Reports[2]);
       EXPECT_TRUE(two.Reports[0]->Buying);
       EXPECT_EQ(two.Reports[0]->Quantity, 2520);
       EXPECT_FALSE(two.Reports[1]->Buying);
       EXPECT_EQ(two.Reports[2]->At.Line, 9);
       const StoredSector grav = map.ReadSector(279);
       EXPECT_EQ(*grav.Port, (sqlite_map::PortFacts{"Grav", 7, "SSS", false}));
       EXPECT_EQ(grav.PortAt->Line, 1);
       // The dump's minus says that 279 buys fuel ore, while its class 7 is SSS. The figures are
       // stored as dumped, and the known class, name and PortAt stay those of the display.
       EXPECT_TRUE(grav.Reports[0]->Buying);
       EXPECT_EQ(grav.Reports[2]->Percent, 70);
     }},
    {"a port report before a display and one after it, each where it was made",
     {"Command [TL=00:00:00]:[279] (?=Help)? : P",
      "Commerce report for Grav: 03:14:15 PM Sat Apr 01, 2028",
      "Fuel Ore   Selling    2500    100%       0", "Organics   Buying      850     85%      12",
      "Equipment  Selling   1,380      7%       0", kGravDisplay[0], kGravDisplay[2],
      kGravDisplay[6], "Computer command [TL=00:00:05]:[279] (?=Help)? R",
      "What sector is the port in? [279] 810",
      "Commerce report for Dune: 03:20:00 PM Sat Apr 01, 2028",
      "Fuel Ore   Buying      100     10%       0"},
     [](SqliteMapStore& map) {
       const StoredSector grav = map.ReadSector(279);
       EXPECT_EQ(grav.Port->Class, 7);  // the display's port, and the report before it
       ASSERT_TRUE(grav.Reports[1]);
       EXPECT_EQ(grav.Reports[1]->Quantity, 850);
       // The log writes 1,380; the comma only separates thousands.
       EXPECT_EQ(grav.Reports[2]->Quantity, 1380);
       EXPECT_EQ(grav.Reports[0]->At,
                 (MapSeenAt{grav.Reports[0]->At.Log, 2, "03:14:15 PM Sat Apr 01, 2028"}));
       // The display came after the report's time, before any other.
       EXPECT_EQ(grav.DisplayAt->GameTime, "03:14:15 PM Sat Apr 01, 2028");
       // The question offers 279 in brackets and 810 is typed after it, so the report belongs to
       // 810 and not to the prompt's sector.
       const StoredSector dune = map.ReadSector(810);
       EXPECT_EQ(dune.State, kSeen);
       ASSERT_TRUE(dune.Reports[0]);
       EXPECT_TRUE(dune.Reports[0]->Buying);
       // The log ends after the fuel ore row; a product without a row has no report, rather than
       // one of zeros.
       EXPECT_FALSE(dune.Reports[1]);
       EXPECT_EQ(map.NewestTime(), "03:20:00 PM Sat Apr 01, 2028");
       const auto current = map.Current();
       ASSERT_TRUE(current);
       EXPECT_EQ(current->Sector, 279);
       EXPECT_EQ(current->Line, 9);
     }},
    {"a port report moves where its complete sector was last seen", With(kGravDisplay, kGravReport),
     [](SqliteMapStore& map) {
       const StoredSector grav = map.ReadSector(279);
       EXPECT_EQ(grav.State, kComplete);
       EXPECT_EQ(grav.LastSeen, (MapSeenAt{grav.LastSeen->Log, 9, kGravReportTime}));
       EXPECT_EQ(grav.DisplayAt->Line, 1);
     }},
    {"a port dump after it moves it again",
     With(With(kGravDisplay, kGravReport),
          {":", "  279 - 100  50%    200  60%    300  70%", ": ENDINTERROG"}),
     [](SqliteMapStore& map) {
       const StoredSector grav = map.ReadSector(279);
       EXPECT_EQ(grav.LastSeen, (MapSeenAt{grav.LastSeen->Log, 14, kGravReportTime}));
       EXPECT_EQ(grav.PortAt->Line, 1) << "the port's class was known: its facts stay";
     }},
    {"density scans make their sectors seen with their figures",
     {"Sector  2921  ==>           1500  Warps : 2    NavHaz :     0%    Anom : No",
      "Sector  ( 578) ==>       1,100  Warps : 6    NavHaz :    15%    Anom : Yes"},
     [](SqliteMapStore& map) {
       const StoredSector scanned = map.ReadSector(2921);
       EXPECT_EQ(scanned.State, kSeen);
       EXPECT_EQ(*scanned.Density, (MapDensity{1500, 2, 0, false}));
       // Brackets, padding and the comma are all dropped: "( 578)" is sector 578 and "1,100" is
       // 1100.
       EXPECT_EQ(*map.ReadSector(578).Density, (MapDensity{1100, 6, 15, true}));
       EXPECT_EQ(map.ReadSector(578).DensityAt->Line, 2);
       EXPECT_EQ(map.SectorCount(), 2921);
     }},
    {"the settings line sets the universe, which grows past it with what is seen",
     {"Maximum players 200, sectors 5000, ports 2000, planets 200.",
      "Sector  : 12000 in uncharted space.", "Warps to Sector(s) :  11999 - 20000"},
     [](SqliteMapStore& map) {
       // The settings line asks for 5000, the display is of 12000 and one of its warps leads to
       // 20000: the highest of them wins. Only 12000 is complete and the warps' targets stay
       // unknown, which leaves 19999.
       EXPECT_EQ(map.SectorCount(), 20000);
       EXPECT_EQ(map.Counts().Complete, 1);
       EXPECT_EQ(map.Counts().Unknown(), 19999);
     }},
    {"a settings line never shrinks the universe",
     {"Sector  : 12000 in uncharted space.", "Warps to Sector(s) :  11999",
      "Maximum players 200, sectors 5000, ports 2000, planets 200."},
     [](SqliteMapStore& map) { EXPECT_EQ(map.SectorCount(), 12000); }},
};

TEST_F(LaterMergeTest, EachRuleLeavesItsMap) {
  for (const RuleCase& rule : kRules) {
    SCOPED_TRACE(rule.name);
    SqliteMapStore map = MapOf(rule.lines);
    rule.check(map);
  }
}

TEST_F(LaterMergeTest, CountsWhatTheLogGave) {
  const std::string path = NewMap("counts.db");
  const LaterLogTotals totals =
      Analyse(path, dir.Write("counts.log", Joined(With(kGravDisplay, {
                                                                          "Sector  : 3 in space.",
                                                                          "",
                                                                          ": ",
                                                                          "    9     2    10",
                                                                          "    2 - 1 1% 2 2% 3 3%",
                                                                          "9 > 2",
                                                                          ": ENDINTERROG",
                                                                          "Sector  5  ==>  100  "
                                                                          "Warps : 2    NavHaz :  "
                                                                          "   0%    Anom : No",
                                                                      }))));
  // Seven lines of the display and eight more make 15; the scan, split over several literals, is a
  // single line. The values go by position, so a field added in the middle of LaterLogTotals
  // shifts those after it.
  const LaterLogTotals expected{15, 2, 2, 1, 2, 1, 1, 0};
  EXPECT_EQ(totals, expected);
}

// Between two batches another program may write the same map: what the merge knows of its
// sectors is read again before it decides by it.
TEST_F(LaterMergeTest, AnotherWritersCommitBetweenBatchesIsTakenIntoAccount) {
  const std::string path = NewMap("shared.db");
  SqliteMapStore map = SqliteMapStore::Open(path, StoreAccess::kWrite);
  LaterGameMerge merge(map, "mine.log");
  // The order matters: BatchBegun comes once the batch is open, so that what the merge remembers
  // is checked against the map again, and Flush comes before the commit, so that the event's
  // changes belong to this batch.
  const auto batch = [&](const Event& event) {
    map.BeginBatch();
    merge.BatchBegun();
    merge.Apply(event);
    merge.Flush();
    map.CommitBatch();
  };
  SectorDisplay display;
  display.Sector = 5;
  display.Port = PortInfo{"Grav", 7, "SSS", false};
  display.Warps = {{1, false}, {2, false}};
  display.HasWarpLine = true;
  display.Line = 1;
  batch(display);
  {
    // The other program saw the port destroyed.
    SqliteMapStore other = SqliteMapStore::Open(path, StoreAccess::kWrite);
    // This store can take the write lock because the merge's own store has no batch open at this
    // point.
    other.BeginBatch();
    other.SetPort(5, std::nullopt, {"theirs.log", 9, ""});
    other.CommitBatch();
  }
  PortDump dump;
  dump.Sector = 5;
  // Buy, sell, buy: class 2, BSB. Had the merge gone by its memory of the first batch, Grav with
  // class 7 would still be the known port and the dump would set no class. The empty name below
  // shows that the port was made anew and not brought back.
  dump.Products = {{{true, 10, 10}, {false, 20, 20}, {true, 30, 30}}};
  dump.Line = 2;
  batch(dump);
  const StoredSector sector = map.ReadSector(5);
  ASSERT_TRUE(sector.Port);
  EXPECT_EQ(*sector.Port, (sqlite_map::PortFacts{"", 2, "BSB", false}));
  EXPECT_EQ(sector.PortAt->Log, "mine.log");
  // Neither the other writer nor the dump touched the warps, so those of the first batch are still
  // there.
  EXPECT_EQ(sector.Warps, WarpsFrom(5, {1, 2}, WarpSource::kDisplay));
}

// --- the same logs again, and a run cut short -----------------------------------------

// A log of the later game's lines in a small universe, so that sectors come back: displays
// with and without warps, dumps, plots, scans, reports, prompts, settings and noise, in
// blocks that each begin with a prompt and so read the same alone as in the log.
std::vector<std::vector<std::string>> RandomBlocks(unsigned seed, int count) {
  // The same seed gives the same blocks within one build, which the tests rely on when they write
  // a log twice. Another standard library may draw other numbers from uniform_int_distribution, so
  // no test may expect particular lines.
  std::mt19937 random(seed);
  // Both ends are included: pick(0, 4) == 0 is one chance in five.
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const auto sector = [&] { return std::to_string(pick(1, 60)); };
  // Mostly the sector's own warps, as the game shows them every time; now and then others,
  // as after a change of the universe.
  const auto warps_of = [&](int of, const char* separator) {
    // Seeded with the sector's number, this source gives the same list at each call for that
    // sector; four times in five it is the one used. The brackets below are drawn from the shared
    // source, so they may differ while the numbers stay the same. They appear only with the " - "
    // of a display.
    std::mt19937 fixed(static_cast<unsigned>(of));
    std::mt19937& source = pick(0, 4) == 0 ? random : fixed;
    std::string list;
    for (int k = std::uniform_int_distribution<int>(1, 5)(source); k > 0; --k) {
      const std::string to = std::to_string(std::uniform_int_distribution<int>(1, 60)(source));
      list += (list.empty() ? "" : separator) +
              (pick(0, 3) == 0 && std::string_view(separator) == " - " ? "(" + to + ")" : to);
    }
    return list;
  };
  static constexpr const char* kPorts[] = {"Grav, Class 7 (SSS)", "Wolf, Class 1 (BBS)",
                                           "Sol, Class 0 (Special)",
                                           "Dock, Class 9 (Special) (StarDock)", "Ruin"};
  std::vector<std::vector<std::string>> blocks;
  for (int block = 0; block < count; ++block) {
    std::vector<std::string> lines = {"Command [TL=00:0" + std::to_string(pick(0, 9)) + ":00]:[" +
                                      sector() + "] (?=Help)? : D"};
    // Of ten equal chances, displays have three and noise has two, 8 and 9, by way of the default.
    switch (pick(0, 9)) {
      case 0:
      case 1:
      case 2: {
        const int shown = pick(1, 60);
        lines.push_back("Sector  : " + std::to_string(shown) + " in uncharted space.");
        if (pick(0, 1)) lines.push_back(std::string("Ports   : ") + kPorts[pick(0, 4)]);
        if (pick(0, 2) == 0)
          lines.push_back("Fighters: " + std::to_string(pick(1, 999)) + " (yours) [Toll]");
        if (pick(0, 2) == 0) lines.push_back("Planets : (M) Terra");
        // One display in five ends in a blank line in place of its warps and so is merged as a
        // partial one.
        lines.push_back(pick(0, 4) == 0 ? "" : "Warps to Sector(s) :  " + warps_of(shown, " - "));
        break;
      }
      case 3:
        lines.push_back(":");
        for (int k = pick(1, 4); k > 0; --k) {
          const int dumped = pick(1, 60);
          lines.push_back("   " + std::to_string(dumped) + "  " + warps_of(dumped, "  "));
        }
        // One row of port figures after the rows of warps. The first product is bought or sold by
        // chance, the second sold and the third bought, so the port is BSB or SSB.
        lines.push_back("  " + sector() + (pick(0, 1) ? " - " : "   ") +
                        "10 10%   20 20% - 30 30%");
        lines.push_back(": ENDINTERROG");
        break;
      // The path has two to six sectors, which have nothing to do with the 1 and 2 of its heading;
      // the blank line ends it.
      case 4: {
        std::string plot = sector();
        for (int k = pick(1, 5); k > 0; --k) plot += " > (" + sector() + ")";
        lines.push_back("The shortest path (1 hops, 3 turns) from sector 1 to sector 2 is:");
        lines.push_back(plot);
        lines.push_back("");
        break;
      }
      case 5:
        lines.push_back("Sector  " + sector() + "  ==>  " + std::to_string(pick(0, 3000)) +
                        "  Warps : 3    NavHaz :     " + std::to_string(pick(0, 9)) +
                        "%    Anom : No");
        break;
      case 6:
        // A second prompt, since it decides which sector the report is for. The times are drawn
        // freely and may go backwards from block to block.
        lines.push_back("Command [TL=00:0" + std::to_string(pick(0, 9)) + ":00]:[" + sector() +
                        "] (?=Help)? : P");
        lines.push_back("Commerce report for Grav: 0" + std::to_string(pick(1, 9)) + ":00:00 PM");
        lines.push_back("Fuel Ore   Selling    " + std::to_string(pick(0, 3000)) +
                        "    100%       0");
        lines.push_back("Organics   Buying      850     85%      12");
        break;
      case 7:
        // Around the 60 sectors the other blocks use: some of these lines would enlarge the map,
        // and others fall below what it already holds and must not shrink it.
        lines.push_back("Maximum players 200, sectors " + std::to_string(pick(50, 70)) +
                        ", ports 20.");
        break;
      default:
        // Holds the ">" and ":" of real lines without being one of them.
        lines.push_back("Noise " + sector() + " > of no kind : at all");
        break;
    }
    blocks.push_back(std::move(lines));
  }
  return blocks;
}

std::string RandomLog(unsigned seed, int count) {
  std::vector<std::string> lines;
  for (const std::vector<std::string>& block : RandomBlocks(seed, count))
    lines.insert(lines.end(), block.begin(), block.end());
  return Joined(lines);
}

TEST_F(LaterMergeTest, AnalysingTheSameLogsAgainChangesNothing) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const std::string first = dir.Write("first.log", RandomLog(seed, 400));
    const std::string second = dir.Write("second.log", RandomLog(seed + 100, 400));
    const std::string once = NewMap("once" + std::to_string(seed) + ".db");
    const std::string twice = NewMap("twice" + std::to_string(seed) + ".db");
    // No batch size is given here, while the other map is written in batches of 100 and 300 lines
    // and goes through both logs twice. Equal rows thus show that neither the batches nor the
    // repetition matters.
    Analyse(once, first);
    Analyse(once, second);
    const std::string rows = Rows(once);
    for (int run = 0; run < 2; ++run) {
      Analyse(twice, first, 100);
      Analyse(twice, second, 300);
    }
    EXPECT_EQ(Rows(twice), rows);
    // Analysed the other way round, the later log's facts are the ones that stay.
    const std::string swapped = NewMap("swapped" + std::to_string(seed) + ".db");
    Analyse(swapped, second);
    Analyse(swapped, first);
    // Shows that the order of the two logs does matter for this seed; without a difference here,
    // the equality above would prove little.
    EXPECT_NE(Rows(swapped), rows);
  }
}

// The merge writes each batch's last state of a sector, read from the map once: analysing
// the blocks of a log one run each (a run per block, as if each were a log of its own with
// the lines before it blank) must leave what the whole log in one run leaves.
TEST_F(LaterMergeTest, ALogInOneBatchLeavesWhatItsBlocksOneRunEachLeave) {
  for (const unsigned seed : {21u, 22u}) {
    SCOPED_TRACE(seed);
    const std::vector<std::vector<std::string>> blocks = RandomBlocks(seed, 150);
    std::vector<std::string> whole;
    const std::string pieces = NewMap("pieces" + std::to_string(seed) + ".db");
    for (const std::vector<std::string>& block : blocks) {
      std::vector<std::string> piece(whole.size(), "");
      piece.insert(piece.end(), block.begin(), block.end());
      Analyse(pieces, dir.Write("block.log", Joined(piece)));
      whole.insert(whole.end(), block.begin(), block.end());
    }
    const std::string one = NewMap("one" + std::to_string(seed) + ".db");
    // The same file name as the pieces had, because the map also stores the name of the log beside
    // each fact.
    Analyse(one, dir.Write("block.log", Joined(whole)));
    EXPECT_EQ(Rows(one), Rows(pieces));
  }
}

TEST_F(LaterMergeTest, ARunKilledAtABatchIsFinishedByASecondRun) {
  const std::string log = dir.Write("long.log", RandomLog(7, 3000));
  const std::string clean = NewMap("clean.db");
  const LaterLogTotals whole = Analyse(clean, log, 100);
  const std::string rows = Rows(clean);
  // How often the run below is asked whether a batch is due. A kill is drawn from 1 to this
  // number, so it is sure to come before the log ends, and more than 20 of them spread the kills
  // out.
  const std::uint64_t checks = whole.Lines / kBatchCheckLines;
  ASSERT_GT(checks, 20u);
  std::mt19937 random(11);
  for (int round = 0; round < 6; ++round) {
    const std::string cut = NewMap("cut" + std::to_string(round) + ".db");
    // One or two kills before the run that goes to the end.
    for (int kill = 0; kill <= round % 2; ++kill) {
      const std::uint64_t kill_at = std::uniform_int_distribution<std::uint64_t>(1, checks)(random);
      SCOPED_TRACE(kill_at);
      // In a child process, since SIGKILL cannot be caught and would end the whole test program.
      // No destructor runs there, so the next opening of the map finds it as a sudden death leaves
      // it.
      const test::ChildEnd end = test::RunInChild([&] {
        std::uint64_t seen = 0;
        SqliteMapStore map = SqliteMapStore::Open(cut, StoreAccess::kWrite);
        TextFile text;
        text.Open(log);
        AnalyseLaterLog(text, map, [&](std::uint64_t) {
          // The kill comes before the answer, so the batch open at that moment is lost and only
          // those before it remain. With kill_at 1 nothing has been committed yet.
          if (++seen == kill_at) ::raise(SIGKILL);
          return true;
        });
      });
      ASSERT_FALSE(end.exited);
      ASSERT_EQ(end.signal, SIGKILL);
    }
    EXPECT_NE(Rows(cut), rows) << "the kill left nothing to finish";
    // Batches of 700 lines where the clean map had 100: the finished rows must not depend on where
    // the batches end.
    Analyse(cut, log, 700);
    EXPECT_EQ(Rows(cut), rows) << "round " << round;
  }
}

TEST_F(LaterMergeTest, AFullDiskKeepsTheBatchesBeforeItAndASecondRunFinishes) {
  const std::string log = dir.Write("long.log", RandomLog(5, 3000));
  const std::string clean = NewMap("clean.db");
  Analyse(clean, log, 100);
  const std::string full = NewMap("full.db");
  const auto pages = [](SqliteMapStore& map) {
    return map.connection().QueryInt("PRAGMA page_count");
  };
  std::int64_t limit = 0;
  {
    SqliteMapStore map = SqliteMapStore::Open(clean, StoreAccess::kRead);
    limit = pages(map);
  }
  {
    SqliteMapStore map = SqliteMapStore::Open(full, StoreAccess::kWrite);
    // Halfway between an empty map and the finished one: with 10 and 90 pages the limit is 50.
    // That leaves room for some batches but not for all of them.
    limit = (pages(map) + limit) / 2;
    // The limit belongs to this connection and is not stored in the file, so the second run below,
    // with a store of its own, can grow the map to its full size.
    map.connection().Exec("PRAGMA max_page_count = " + std::to_string(limit));
    TextFile text;
    text.Open(log);
    try {
      // A batch at every question keeps the batches small, so that several are committed before
      // the pages run out.
      AnalyseLaterLog(text, map, [](std::uint64_t) { return true; });
      ADD_FAILURE() << "the map grew past its pages";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code(), kDiskWriteError) << error.Report();
    }
    // The failed batch must be closed when the error arrives, or the count read next would include
    // its unfinished changes.
    EXPECT_FALSE(map.InBatch());
    EXPECT_GT(map.SectorCount(), 0);  // the batches before the failure
  }
  Analyse(full, log);
  EXPECT_EQ(Rows(full), Rows(clean));
}

// A batch lasts its time at least, and four times as long as the last commit took: the
// time from a true answer to the next question.
TEST(LaterBatchPaceTest, StretchesABatchToFourTimesItsLastCommit) {
  using std::chrono::milliseconds;
  // A made-up time: the pace is given each moment by its caller, so the test neither sleeps nor
  // depends on the machine's speed.
  const LaterBatchPace::Clock::time_point start{};
  LaterBatchPace pace(milliseconds(33), start);
  // One run of questions on the same pace, so their order matters. A new batch is counted from the
  // question after a true answer: 40 to 60 is a commit of 20 ms, and 60 + 80 makes 140 the next
  // due time. In the same way 174 to 274 is 100 ms, and 274 + 400 is 674, so 673 is still too
  // early.
  const struct {
    int at_ms;
    bool due;
  } kQuestions[] = {
      {10, false},   // 10 ms into the first batch
      {40, true},    // past 33 ms, no commit yet to stretch it
      {60, false},   // the commit took 20 ms: the next batch lasts 80 ms
      {100, false},  // 40 ms of it
      {140, true},   // 80 ms
      {141, false},  // a commit of 1 ms: 33 ms again
      {170, false},  // 29 ms
      {174, true},   // 33 ms
      {274, false},  // a commit of 100 ms: the batch lasts 400 ms
      {673, false}, {674, true},
  };
  for (const auto& question : kQuestions)
    EXPECT_EQ(pace.Due(start + milliseconds(question.at_ms)), question.due) << question.at_ms;
}

}  // namespace
}  // namespace quarnel::later_game
