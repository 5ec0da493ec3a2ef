// The later game's .db map through the front door: chosen and opened by its path, its
// sectors as views, the known warps with the plot steps marked, the statistics per class,
// imported warps written (the universe growing), files created and refused; the classic
// file's refusals beside it unchanged.
#include "database/sqlite_map_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/classic_map_database.h"
#include "database/sqlite_connection.h"
#include "database/sqlite_map_schema.h"
#include "platform/runtime_error.h"
#include "support/database_files.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

using sqlite_map::PortFacts;
using sqlite_map::SqliteMapStore;
using sqlite_map::StoreAccess;
using sqlite_map::WarpSource;

// With 0 ms to wait, anything that would have to wait for a lock fails at once, so a passing open
// or read also shows that it did not need to wait.
const LockWait kNoWait{[](int) {}, 0};

// The line number serves as a stamp: giving each write its own lets a test tell which write last
// moved a sector's sighting.
SeenAt At(long line, std::string time = "") {
  return {"game.log", line, std::move(time)};
}

// Returns 0 when the body ends without an error, so a refusal that does not happen fails the
// comparison. An exception other than RuntimeError passes through and fails the test.
int ErrorCodeOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const RuntimeError& error) {
    return error.code();
  }
  return 0;
}

// Goes through both steps a program takes, choosing by the given text and then opening, and turns
// a failed open into an exception.
std::unique_ptr<MapDatabase> OpenPath(const std::string& path, DatabaseAccess access) {
  return OpenMapDatabaseOrThrow(ChooseMapDatabase(path, kNoWait), access, kNoWait);
}

// dir is declared before path because path's initialiser calls dir.File, and members are
// initialised in the order they are declared.
struct SqliteMapDatabaseTest : ::testing::Test {
  test::ScratchDir dir;
  std::string path = dir.File("alpha.db");

  // Every map a test leaves is whole and keeps its references.
  void TearDown() override {
    // Runs after the test body has ended and its local databases are destroyed, so the maps are
    // checked as they stand once closed.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      // Skips the classic .DAT files and the -wal and -shm files SQLite may keep beside a map. A
      // test that leaves a .db file that is no map must remove it itself.
      if (entry.path().extension() != ".db") continue;
      sqlite_map::Connection check(entry.path(), sqlite_map::Connection::Mode::kReadOnly, 0);
      EXPECT_EQ(check.QueryText("PRAGMA integrity_check"), "ok") << entry.path();
      // The foreign key check gives one row for each broken reference, so no rows, read here as an
      // empty text, is the good result.
      EXPECT_EQ(check.QueryText("PRAGMA foreign_key_check"), "") << entry.path();
    }
  }

  // If the write throws, the commit is skipped and the exception goes on to the test.
  static void Batch(SqliteMapStore& map, const std::function<void(SqliteMapStore&)>& write) {
    map.BeginBatch();
    write(map);
    map.CommitBatch();
  }
};

TEST_F(SqliteMapDatabaseTest, ADbOpenedByItsPathReadsWhatTheStoreWrote) {
  const sqlite_map::DisplayFacts display{"uncharted space.",
                                         "Keep out",
                                         Fighters{20, "yours", "Defensive"},
                                         3,
                                         5,
                                         {{"Planets", "(M) Terra"}, {"Ships", "Scout"}}};
  {
    // The store lives in a block of its own, so it is closed before the file is opened through the
    // front door.
    SqliteMapStore map = SqliteMapStore::Create(path, 300);
    Batch(map, [&](SqliteMapStore& m) {
      // The warps are deliberately out of numeric order: the view must give them as 210, 78, 105,
      // the order of the display.
      m.SetComplete(279, std::vector<int>{210, 78, 105}, WarpSource::kDisplay, At(1, "12:00:00"));
      m.SetDisplay(279, display, At(1, "12:00:00"));
      m.SetPort(279, PortFacts{"Grav", 7, "SSS", false}, At(1, "12:00:00"));
      m.SetPortReport(279, 2, {false, 850, 37, At(2, "12:00:05")});
      m.SetPortClassIfUnknown(2, 1, "BBS", At(3));  // a port dump: a class, no name
      m.AddPlotStep(5, 7, At(4));
      m.SetDensity(12, {1500, 2, 0, true}, At(5));
    });
  }
  // A bare file name ending in .db is a path: no catalogue is needed, nor read.
  const test::InDirectory inside(dir.path());
  const std::unique_ptr<MapDatabase> db = OpenPath("alpha.db", DatabaseAccess::Read);
  EXPECT_EQ(db->Kind(), MapKind::Later);
  EXPECT_EQ(db->Access(), DatabaseAccess::Read);
  ASSERT_NE(db->Sqlite(), nullptr);
  EXPECT_EQ(db->Classic(), nullptr);
  EXPECT_EQ(db->SectorCount(), 300);

  // The expected view is built field by field and compared whole, so a fact that turns up where
  // none was written fails as well as one that is lost.
  SectorView grav;
  grav.Sector = 279;
  grav.State = KnownState::Complete;
  grav.PortClass = 7;
  grav.PortName = "Grav";
  grav.Warps = {210, 78, 105};
  LaterSectorFacts& facts = grav.Later.emplace();
  facts.Region = "uncharted space.";
  facts.Beacon = "Keep out";
  facts.PortPattern = "SSS";
  // The index is the product number that was given to SetPortReport, here 2. The other two
  // products stay without a report.
  facts.Report[2] = ProductReport{false, 850, 37, At(2, "12:00:05")};
  facts.Lines = display.Lines;
  facts.SectorFighters = Fighters{20, "yours", "Defensive"};
  facts.Mines = 3;
  facts.NavHaz = 5;
  facts.Seen = At(2, "12:00:05");  // the report, made after the display
  EXPECT_EQ(db->ReadSector(279), grav);

  const SectorView dumped = db->ReadSector(2);
  EXPECT_EQ(dumped.PortClass, 1);
  EXPECT_EQ(dumped.Later->PortPattern, "BBS");
  EXPECT_FALSE(dumped.HasPort()) << "a class without a name, as a dump gives it";
  const SectorView plotted = db->ReadSector(5);
  EXPECT_EQ(plotted.State, KnownState::Seen);
  EXPECT_TRUE(plotted.Warps.empty()) << "a plot step is no warp of a display";
  EXPECT_EQ(plotted.Later->PlottedWarps, std::vector<int>{7});
  EXPECT_EQ(db->ReadSector(12).Later->Density, (DensityScan{1500, 2, 0, true}));
  // No write mentioned sector 300. Its view still has Later set, with empty facts in it, because
  // the map is of the later kind.
  EXPECT_EQ(db->ReadSector(300),
            (SectorView{300, KnownState::Unknown, {}, {}, {}, LaterSectorFacts{}}));

  const std::vector<SectorView> all = db->ReadAll();
  ASSERT_EQ(all.size(), 300u);
  for (const int sector : {1, 2, 5, 7, 12, 279, 300})
    EXPECT_EQ(all[static_cast<std::size_t>(sector - 1)], db->ReadSector(sector)) << sector;
  // Sector 65535 is a number such a map can hold, but this universe ends at 300, and the universe
  // is what limits a read.
  for (const int sector : {0, 301, 65535})
    EXPECT_THROW(db->ReadSector(sector), std::out_of_range) << sector;

  // A read of some facts gives each sector's as the whole read does, and the others empty,
  // sector by sector or with the known warps.
  const auto only = [](SectorView view, const SectorFacts& wanted) {
    LaterSectorFacts& later = *view.Later;
    if (!wanted.Ports) {
      view.PortClass.reset();
      view.PortName.clear();
      later.PortPattern.clear();
      later.StarDock = false;
    }
    if (!wanted.Warps) {
      view.Warps.clear();
      later.PlottedWarps.clear();
    }
    if (!wanted.Reports) later.Report = {};
    if (!wanted.Hazards) {
      later.SectorFighters.reset();
      later.Mines.reset();
      later.NavHaz.reset();
    }
    if (!wanted.Rest) {
      later.Region.clear();
      later.Beacon.clear();
      later.Lines.clear();
      later.Density.reset();
      later.Seen.reset();
    }
    return view;
  };
  // None, each group alone, one pair and all of them: a group that leaks into another, or that
  // depends on another being read, shows up as a difference.
  const SectorFacts selections[] = {
      {},
      {.Ports = true},
      {.Warps = true},
      {.Reports = true},
      {.Hazards = true},
      {.Rest = true},
      {.Ports = true, .Warps = true},
      SectorFacts::All(),
  };
  for (const SectorFacts& wanted : selections) {
    const std::vector<SectorView> some = db->ReadAllOf(wanted);
    ASSERT_EQ(some.size(), all.size());
    for (std::size_t k = 0; k < all.size(); ++k) ASSERT_EQ(some[k], only(all[k], wanted)) << k;
    std::vector<SectorView> visited;
    db->ForEachSectorOf(wanted, [&visited](const SectorView& view) { visited.push_back(view); });
    EXPECT_EQ(visited, some);
    visited.clear();
    // The warp graph returned is complete whatever was selected: with Ports alone the visited
    // views have no warps, yet the result equals that of ReadKnownWarps.
    EXPECT_EQ(db->ReadKnownWarpsVisitingOf(
                  wanted, [&visited](const SectorView& view) { visited.push_back(view); }),
              db->ReadKnownWarps());
    EXPECT_EQ(visited, some);
  }

  db->Close();
  EXPECT_FALSE(db->IsOpen());
  EXPECT_THROW(db->ReadAll(), std::logic_error);
}

TEST_F(SqliteMapDatabaseTest, TheKnownWarpsMarkTheStepsLearnedOnlyFromPlots) {
  {
    SqliteMapStore map = SqliteMapStore::Create(path, 8);
    // Sectors 1 and 2 get their warps from a display and a dump, sectors 4 and 5 from plots alone,
    // so one graph holds both kinds.
    Batch(map, [](SqliteMapStore& m) {
      m.SetComplete(1, std::vector<int>{2, 3}, WarpSource::kDisplay, At(1));
      m.SetComplete(2, std::vector<int>{1}, WarpSource::kDump, At(2));
      m.AddPlotStep(4, 5, At(3));
      m.AddPlotStep(4, 6, At(3));
      m.AddPlotStep(5, 1, At(3));
      m.AddPlotStep(1, 8, At(3));  // 1's warps are known: the step adds none
    });
  }
  const std::unique_ptr<MapDatabase> db = OpenPath(path, DatabaseAccess::Read);
  const KnownWarps known = db->ReadKnownWarps();
  using S = KnownState;
  // Sector 8 is seen although its plot step added no warp to sector 1. Sector 3 stays unknown:
  // being named as a warp of a display does not make it seen, while being the end of a plot step
  // does.
  EXPECT_EQ(known.States, (std::vector<KnownState>{S::Complete, S::Complete, S::Unknown, S::Seen,
                                                   S::Seen, S::Seen, S::Unknown, S::Seen}));
  // The warps of sector n are those from Start[n - 1] up to Start[n]. Sector 4 has 3 to 5, which
  // are 5 and 6; sector 3 has 3 to 3, which is none. Eight sectors therefore need nine entries.
  EXPECT_EQ(known.Start, (std::vector<std::int32_t>{0, 2, 3, 3, 5, 6, 6, 6, 6}));
  EXPECT_EQ(known.Warps, (std::vector<std::int32_t>{2, 3, 1, 5, 6, 1}));
  // Runs beside Warps, one mark for each warp: the first three come from sectors 1 and 2, the last
  // three from the plot steps of 4 and 5.
  EXPECT_EQ(known.PlotOnly, (std::vector<std::uint8_t>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(std::vector<std::int32_t>(known.WarpsOf(4).begin(), known.WarpsOf(4).end()),
            (std::vector<std::int32_t>{5, 6}));
  // The same graph as the views give it, read without the sectors' other facts.
  EXPECT_EQ(known, KnownWarpsOf(db->ReadAll()));

  // Once a display completes the sector, its plot steps are gone and nothing is marked.
  {
    // Written through a second store while db stays open, so the next read through db also shows
    // that it picks up what others have committed.
    SqliteMapStore map = SqliteMapStore::Open(path, StoreAccess::kWrite);
    Batch(map, [](SqliteMapStore& m) {
      m.SetComplete(4, std::vector<int>{5}, WarpSource::kDisplay, At(4));
      m.SetComplete(5, std::vector<int>{4}, WarpSource::kDisplay, At(4));
    });
  }
  const KnownWarps displayed = db->ReadKnownWarps();
  // When no warp is marked the list is empty, not a row of zeros, so code that reads it has to
  // test for empty before indexing.
  EXPECT_TRUE(displayed.PlotOnly.empty());
  EXPECT_EQ(displayed.Warps, (std::vector<std::int32_t>{2, 3, 1, 5, 4}));
  EXPECT_EQ(displayed, KnownWarpsOf(db->ReadAll()));
}

TEST_F(SqliteMapDatabaseTest, TheStatisticsCountThePortsOfEachClassAmongCompleteSectors) {
  {
    SqliteMapStore map = SqliteMapStore::Create(path, 30);
    Batch(map, [](SqliteMapStore& m) {
      // Sectors 1 to 10 get classes 0 to 9 in turn, so every class is counted once and a count put
      // in the wrong place shows.
      for (int port_class = 0; port_class < kPortClasses; ++port_class) {
        const int sector = port_class + 1;
        m.SetComplete(sector, std::vector<int>{sector + 1}, WarpSource::kDump, At(sector));
        m.SetPort(sector, PortFacts{"Port", port_class, "", port_class == 9}, At(sector));
      }
      // Seen sectors' ports, known by a probe's display or a port dump, are not counted.
      for (int sector = 11; sector <= 15; ++sector) {
        m.MarkSeen(sector, At(sector));
        m.SetPort(sector, PortFacts{"Seen", 3, "SBB", false}, At(sector));
      }
      // A complete sector with no warps and no port: it adds to Complete but to none of the
      // classes.
      m.SetComplete(16, std::vector<int>{}, WarpSource::kDisplay, At(16));
      m.MarkSeen(17, At(17));
      m.SetPortClassIfUnknown(17, 5, "SBS", At(17));
    });
  }
  // The database is a temporary that lasts until the end of this statement, long enough for the
  // counts to be copied out.
  const MapStats stats = OpenPath(path, DatabaseAccess::Read)->Stats();
  MapStats expected;
  expected.Sectors = 30;
  expected.PortsOfClass = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  expected.PortsTotal = 10;
  // Sectors 1 to 10 and 16 are the 11 complete ones, 11 to 15 and 17 the 6 seen, which leaves 13
  // of the 30 unknown.
  expected.Complete = 11;
  expected.Seen = 6;
  EXPECT_EQ(stats, expected);
  EXPECT_EQ(stats.Unknown(), 13);
  // The summary has room for classes 0 to 3 alone, while its total still counts the ports of all
  // ten classes.
  EXPECT_EQ(SummaryStatsOf(stats), (DatabaseStats{{1, 1, 1, 1}, 10, 11, 6}));
}

// A view that makes the sector complete with these warps, as an import of warp data does.
SectorView Imported(SectorView view, std::vector<int> warps) {
  // Changes the state and the warps and leaves the rest as read. A view of a plotted sector
  // therefore still carries its old plot steps, and the write has to accept that.
  view.State = KnownState::Complete;
  view.Warps = std::move(warps);
  return view;
}

// Later stays unset, so the view says nothing of where the sector was seen nor of any other later
// fact.
SectorView ImportedNew(int sector, std::vector<int> warps) {
  SectorView view;
  view.Sector = sector;
  return Imported(view, std::move(warps));
}

TEST_F(SqliteMapDatabaseTest, ImportedWarpsCompleteSectorsAndGrowTheUniverse) {
  {
    SqliteMapStore map = SqliteMapStore::Create(path, 5000);
    Batch(map, [](SqliteMapStore& m) {
      m.AddPlotStep(10, 11, At(1));
      m.SetComplete(20, std::vector<int>{21}, WarpSource::kDisplay, At(2));
    });
  }
  const std::unique_ptr<MapDatabase> db = OpenPath(path, DatabaseAccess::Write);
  SectorView plotted = db->ReadSector(10);
  plotted.Later->Seen = SeenAt{"helper.txt", 3, ""};
  const std::vector<SectorView> views = {
      Imported(plotted, {11, 4999}),       // read, changed and handed back
      ImportedNew(12345, {9, 20000}),      // beyond the universe, and so is its warp
      ImportedNew(30, {31}),               // a view made without reading the sector
      Imported(db->ReadSector(20), {21}),  // as it was: nothing to write
  };
  // The result counts the sectors written, not the views given: 10, 12345 and 30 change, and 20 is
  // handed back as it was.
  EXPECT_EQ(db->WriteSectors(views), 3);
  // A changed state alone is enough to count as a write, even with no warps and no place of
  // sighting.
  SectorView sighted = db->ReadSector(40);
  sighted.State = KnownState::Seen;
  EXPECT_EQ(db->WriteSectors(std::vector<SectorView>{sighted}), 1);
  EXPECT_EQ(db->ReadSector(40).State, KnownState::Seen);
  // The universe grows to the highest number named, be it a sector or the end of a warp: the warp
  // from 12345 to 20000 sets it.
  EXPECT_EQ(db->SectorCount(), 20000);

  const SectorView ten = db->ReadSector(10);
  EXPECT_EQ(ten.State, KnownState::Complete);
  EXPECT_EQ(ten.Warps, (std::vector<int>{11, 4999}));
  EXPECT_TRUE(ten.Later->PlottedWarps.empty()) << "its plot steps give way to its warps";
  EXPECT_EQ(ten.Later->Seen, (SeenAt{"helper.txt", 3, ""}));
  EXPECT_EQ(db->ReadSector(12345).Warps, (std::vector<int>{9, 20000}));
  EXPECT_EQ(db->ReadSector(20000).State, KnownState::Unknown);
  EXPECT_EQ(db->ReadSector(20).Later->Seen, At(2)) << "an unchanged sector is not written";
  EXPECT_EQ(db->ReadSector(30).Later->Seen, std::nullopt) << "no place given, none kept";
  // A view holds its warps as plain numbers, so the source is read from the store underneath.
  for (const sqlite_map::StoredWarp& warp : db->Sqlite()->store().ReadSector(12345).Warps)
    EXPECT_EQ(warp.Source, WarpSource::kImport);

  // The same import again changes nothing.
  EXPECT_EQ(db->WriteSectors(views), 0);
  // Up to 65,535 and no further.
  EXPECT_EQ(db->WriteSectors(std::vector<SectorView>{ImportedNew(65535, {1})}), 1);
  EXPECT_EQ(db->SectorCount(), 65535);
  // Complete are 10, 20, 30, 12345 and 65535. Seen are 11, the end of the plot step, and 40.
  EXPECT_EQ(db->Stats().Complete, 5);
  EXPECT_EQ(db->Stats().Seen, 2);
}

TEST_F(SqliteMapDatabaseTest, AWriteItCannotHoldLeavesTheMapAsItWas) {
  {
    SqliteMapStore map = SqliteMapStore::Create(path, 100);
    Batch(map, [](SqliteMapStore& m) {
      m.SetComplete(1, std::vector<int>{2}, WarpSource::kDisplay, At(1));
      m.SetDisplay(1, {"space", "", std::nullopt, std::nullopt, std::nullopt, {}}, At(1));
      m.MarkSeen(3, At(2));
    });
  }
  const std::unique_ptr<MapDatabase> db = OpenPath(path, DatabaseAccess::Write);
  const std::vector<SectorView> before = db->ReadAll();
  // Gives a copy, so the bad views made from it can be changed while before stays as the state to
  // compare with.
  const auto at = [&](int sector) { return before[static_cast<std::size_t>(sector - 1)]; };
  SectorView beaconed = at(1);
  beaconed.Later->Beacon = "Mine now";
  SectorView forgotten = at(3);
  forgotten.State = KnownState::Unknown;
  SectorView seen_warps = at(3);
  seen_warps.Warps = {4};
  SectorView class_ten = at(5);
  class_ten.PortClass = 10;
  struct Bad {
    const char* what;
    SectorView view;
  };
  // Each entry breaks one rule of what WriteSectors accepts: sector and warp numbers run from 1 to
  // 65,535 and classes to 9, later facts are not changed this way, knowledge is not taken back,
  // and warps belong to complete sectors.
  const Bad bad[] = {
      {"a warp beyond 65,535", ImportedNew(4, {65536})},
      {"a warp to sector 0", ImportedNew(4, {0})},
      {"sector 0", ImportedNew(0, {1})},
      {"sector 65,536", ImportedNew(65536, {1})},
      {"a class beyond 9", class_ten},
      {"a later fact changed", beaconed},
      {"a sector made less known", forgotten},
      {"warps of a sector not complete", seen_warps},
  };
  for (const Bad& b : bad) {
    // Behind a good write, which goes too: nothing of the batch stays.
    const std::vector<SectorView> views = {ImportedNew(50, {51, 200}), b.view};
    EXPECT_ANY_THROW(db->WriteSectors(views)) << b.what;
    EXPECT_EQ(db->ReadAll(), before) << b.what;
  }
  // Two views of one sector in a single call are refused, as the result would depend on which was
  // written last.
  const std::vector<SectorView> twice = {ImportedNew(7, {8}), ImportedNew(7, {9})};
  EXPECT_THROW(db->WriteSectors(twice), std::invalid_argument);
  EXPECT_EQ(db->SectorCount(), 100);
  EXPECT_EQ(db->ReadAll(), before);

  const std::unique_ptr<MapDatabase> reader = OpenPath(path, DatabaseAccess::Read);
  EXPECT_THROW(reader->WriteSectors(std::vector<SectorView>{ImportedNew(7, {8})}),
               std::logic_error);
}

TEST_F(SqliteMapDatabaseTest, AClassicFileStillRefusesWhatOnlyTheLaterMapHolds) {
  const test::InDirectory inside(dir.path());
  test::WriteDatabase("ALPHA.DAT");
  SqliteMapDatabase::Create("alpha.db", 5000);
  const std::vector<uint8_t> classic_bytes = test::DatabaseFileBytes({});
  SectorView port_of_class_7 = ImportedNew(5, {6});
  port_of_class_7.PortClass = 7;
  port_of_class_7.PortName = "Grav";
  SectorView later_facts = ImportedNew(5, {6});
  // Later is set but its facts are empty: its presence alone is enough for the classic file to
  // refuse the view.
  later_facts.Later.emplace();
  struct Case {
    const char* what;
    SectorView view;
  };
  // Each view fits the later map and breaks one limit of the classic file: 4000 sectors, seven
  // warps, classes up to 3 and no later facts.
  const Case cases[] = {
      {"a warp above 4000", ImportedNew(5, {4001})},
      {"a sector above 4000", ImportedNew(12345, {1})},
      {"eight warps", ImportedNew(5, {1, 2, 3, 4, 6, 7, 8, 9})},
      {"a class above 3", port_of_class_7},
      {"the later game's facts", later_facts},
  };
  const std::unique_ptr<MapDatabase> classic = OpenPath("ALPHA.DAT", DatabaseAccess::Write);
  const std::unique_ptr<MapDatabase> later = OpenPath("alpha.db", DatabaseAccess::Write);
  EXPECT_EQ(classic->Kind(), MapKind::Classic);
  EXPECT_EQ(classic->Sqlite(), nullptr);
  for (const Case& c : cases) {
    const std::vector<SectorView> views = {c.view};
    EXPECT_ANY_THROW(classic->WriteSectors(views)) << c.what;
    // A count of 1 each time relies on the order of the cases: every view of sector 5 differs from
    // what the one before left there, the last one by having no port.
    EXPECT_EQ(later->WriteSectors(views), 1) << c.what;
  }
  classic->Close();
  // The bytes are read after Close, so anything the classic database might have kept back until
  // then would be seen too.
  EXPECT_EQ(test::ReadBytes("ALPHA.DAT"), classic_bytes) << "the classic file is untouched";
  // Grown from 5000 by the case of sector 12345. The warp to 4001 was already inside the universe.
  EXPECT_EQ(later->SectorCount(), 12345);
}

TEST_F(SqliteMapDatabaseTest, AMissingDbIsErrorTwoAndIsNeverCreated) {
  const test::InDirectory inside(dir.path());
  for (const DatabaseAccess access : {DatabaseAccess::Read, DatabaseAccess::Write}) {
    // The second name has its ending in upper case and a directory that does not exist. It must
    // still give file not found for reading and for writing alike.
    for (const char* db : {"missing.db", "games/missing.DB"}) {
      EXPECT_EQ(ErrorCodeOf([&] { OpenMapFile(db, access, kNoWait); }), kFileNotFound) << db;
      EXPECT_EQ(ErrorCodeOf([&] { OpenPath(db, access); }), kFileNotFound) << db;
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no file, no -wal, no -shm";
}

TEST_F(SqliteMapDatabaseTest, CreatingAMapRefusesAnExistingFileAndChangesNothing) {
  const std::unique_ptr<SqliteMapDatabase> made = SqliteMapDatabase::Create(path, 5000);
  EXPECT_EQ(made->SectorCount(), 5000);
  EXPECT_EQ(made->Access(), DatabaseAccess::Write);
  EXPECT_EQ(made->Kind(), MapKind::Later);
  EXPECT_EQ(made->WriteSectors(std::vector<SectorView>{ImportedNew(1, {2})}), 1);
  made->Close();
  EXPECT_EQ(SqliteMapDatabase::Create(dir.File("empty.db"), 0)->SectorCount(), 0);

  EXPECT_EQ(ErrorCodeOf([&] { SqliteMapDatabase::Create(path, 10); }), kAccessDenied);
  // Reading the first map's warp back shows that the refused Create neither emptied nor replaced
  // the file.
  EXPECT_EQ(OpenPath(path, DatabaseAccess::Read)->ReadSector(1).Warps, std::vector<int>{2});
  const std::string notes = dir.Write("notes.db", "the player's own notes");
  EXPECT_EQ(ErrorCodeOf([&] { SqliteMapDatabase::Create(notes, 10); }), kAccessDenied);
  EXPECT_EQ(dir.Read("notes.db"), "the player's own notes");
  std::filesystem::remove(notes);  // no map, nothing to check afterwards

  // A size or a name that is not allowed is refused without leaving a file behind, which the two
  // checks below confirm.
  EXPECT_THROW(SqliteMapDatabase::Create(dir.File("big.db"), 65536), std::out_of_range);
  EXPECT_THROW(SqliteMapDatabase::Create(dir.File("alpha.DAT"), 10), std::invalid_argument);
  EXPECT_FALSE(std::filesystem::exists(dir.File("big.db")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("alpha.DAT")));
}

TEST_F(SqliteMapDatabaseTest, AReaderDoesNotWaitForAWritersOpenBatch) {
  const std::unique_ptr<SqliteMapDatabase> writer = SqliteMapDatabase::Create(path, 50);
  writer->WriteSectors(std::vector<SectorView>{ImportedNew(1, {2})});
  const std::unique_ptr<MapDatabase> reader = OpenPath(path, DatabaseAccess::Read);
  const std::vector<SectorView> committed = reader->ReadAll();

  // Works on the store directly because WriteSectors begins and commits its own batch, and this
  // test needs one held open across several reads.
  SqliteMapStore& store = writer->store();
  store.BeginBatch();
  // The warp to 60 lies beyond the 50 sectors, so the open batch also holds a grown universe that
  // readers must not see until the commit.
  store.SetComplete(1, std::vector<int>{3, 60}, WarpSource::kDisplay, At(2));
  // The lock wait of 0 would fail at once if the reader had to wait.
  EXPECT_EQ(OpenPath(path, DatabaseAccess::Read)->ReadAll(), committed);
  EXPECT_EQ(reader->ReadKnownWarps(), KnownWarpsOf(committed));
  EXPECT_EQ(reader->SectorCount(), 50);
  // A second writer's batch finds the map busy and says so.
  const std::unique_ptr<MapDatabase> second = OpenPath(path, DatabaseAccess::Write);
  // The second writer opens without trouble. The clash comes when its write needs the batch, and
  // with a wait of 0 it ends at once as a lock violation.
  EXPECT_EQ(
      ErrorCodeOf([&] { second->WriteSectors(std::vector<SectorView>{ImportedNew(9, {1})}); }),
      kLockViolation);
  store.CommitBatch();
  // The reader opened before the batch sees the new warps and the new size without being reopened.
  EXPECT_EQ(reader->ReadSector(1).Warps, (std::vector<int>{3, 60}));
  EXPECT_EQ(reader->SectorCount(), 60);
}

}  // namespace
}  // namespace quarnel
