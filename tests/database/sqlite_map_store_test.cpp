// The later game's map in an SQLite file: creating, opening and refusing files, the layout's
// migration, each write and its read back, batches that leave nothing half-written, readers
// beside a writer, and the same operations twice leaving the same map.
#include "database/sqlite_map_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "database/sqlite_connection.h"
#include "database/sqlite_map_schema.h"
#include "platform/runtime_error.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace quarnel::sqlite_map {
namespace {

SeenAt At(std::int64_t line, std::string time = "") {
  return {"game.log", line, std::move(time)};
}

// Keeps the order of the stored warps, so comparing with a list checks the positions as well as
// the numbers.
std::vector<int> Targets(const StoredSector& sector) {
  std::vector<int> to;
  for (const StoredWarp& warp : sector.Warps) to.push_back(warp.To);
  return to;
}

// Runs parallel to Targets: the source at one index belongs to the warp at the same index there.
std::vector<WarpSource> Sources(const StoredSector& sector) {
  std::vector<WarpSource> sources;
  for (const StoredWarp& warp : sector.Warps) sources.push_back(warp.Source);
  return sources;
}

// The 0 for a body that ended without an error makes a refusal that did not happen show up as a
// failed comparison. Exceptions of other types pass through to the test.
int ErrorCodeOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const RuntimeError& error) {
    return error.code();
  }
  return 0;
}

struct SqliteMapStoreTest : ::testing::Test {
  test::ScratchDir dir;
  std::string path = dir.File("alpha.db");

  // Whatever a test did, a map file it leaves is whole and keeps its references.
  void TearDown() override {
    // Opens the file read-only and with no wait, once the stores that were local to the test are
    // gone. Tests that use other names in dir are not covered by this check.
    try {
      Connection check(path, Connection::Mode::kReadOnly, 0);
      // A file without the map's application id is something a test put there itself, so its
      // contents are not judged.
      if (check.QueryInt("PRAGMA application_id") != kApplicationId) return;
      EXPECT_EQ(check.QueryText("PRAGMA integrity_check"), "ok");
      EXPECT_EQ(check.QueryText("PRAGMA foreign_key_check"), "");
    } catch (const RuntimeError& error) {
      // No file, or one that is no SQLite database: nothing of a map to check.
      if (error.code() != kFileNotFound && error.code() != kInvalidData)
        ADD_FAILURE() << error.Report();
    }
  }

  // A write batch of its own around `write`.
  static void Batch(SqliteMapStore& map, const std::function<void(SqliteMapStore&)>& write) {
    // A write that throws skips the commit. The tests of refused writes therefore call BeginBatch
    // themselves and look at InBatch afterwards.
    map.BeginBatch();
    write(map);
    map.CommitBatch();
  }
};

TEST_F(SqliteMapStoreTest, CreatesAnEmptyUniverseInWalModeWithForeignKeysOn) {
  SqliteMapStore map = SqliteMapStore::Create(path, 5000);
  EXPECT_EQ(map.SectorCount(), 5000);
  MapStats expected;
  expected.Sectors = 5000;
  EXPECT_EQ(map.Counts(), expected);
  EXPECT_EQ(map.Counts().Unknown(), 5000);
  // Sector 5000 exists although nothing was written to it: Create makes the whole universe
  // readable, every sector unknown.
  EXPECT_EQ(map.ReadSector(5000).State, KnownState::Unknown);
  EXPECT_EQ(map.connection().QueryText("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(map.connection().QueryInt("PRAGMA foreign_keys"), 1);
  EXPECT_EQ(map.connection().QueryInt("PRAGMA user_version"), kSchemaVersion);
  EXPECT_FALSE(map.Current());
  EXPECT_EQ(map.NewestTime(), "");

  // A universe of 0 is allowed. Valid sectors run from 1 to SectorCount, so here even sector 1 is
  // out of range, while reading all gives an empty list.
  SqliteMapStore none = SqliteMapStore::Create(dir.File("none.db"), 0);
  EXPECT_EQ(none.SectorCount(), 0);
  EXPECT_TRUE(none.ReadAll().empty());
  EXPECT_THROW(none.ReadSector(1), std::out_of_range);
}

TEST_F(SqliteMapStoreTest, CreateRefusesAnExistingFileAndChangesNothing) {
  dir.Write("alpha.db", "the player's own notes");
  EXPECT_EQ(ErrorCodeOf([&] { SqliteMapStore::Create(path, 100); }), kAccessDenied);
  EXPECT_EQ(dir.Read("alpha.db"), "the player's own notes");

  // The store is a temporary, closed at the end of the statement, so the refusal that follows
  // comes from the file being there and not from a lock.
  SqliteMapStore::Create(dir.File("made.db"), 10);
  EXPECT_EQ(ErrorCodeOf([&] { SqliteMapStore::Create(dir.File("made.db"), 20); }), kAccessDenied);
  EXPECT_EQ(SqliteMapStore::Open(dir.File("made.db"), StoreAccess::kRead).SectorCount(), 10);

  // The size is refused before a file is made, which is why the open that follows finds nothing.
  EXPECT_THROW(SqliteMapStore::Create(dir.File("big.db"), 65536), std::out_of_range);
  EXPECT_EQ(ErrorCodeOf([&] { SqliteMapStore::Open(dir.File("big.db"), StoreAccess::kRead); }),
            kFileNotFound);
}

TEST_F(SqliteMapStoreTest, RefusesFilesThatAreNotItsMapsCleanly) {
  // The length of 16 is given because the header ends in a zero byte, where a string made from the
  // literal alone would stop.
  const std::string sqlite_header("SQLite format 3\0", 16);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The header case is 16 + 84 = 100 bytes, the length of an SQLite file header: it begins
  // properly but its fields make no sense. The others are plain text, nothing at all, and bytes
  // with no SQLite header.
  const Case cases[] = {
      {"text.db", "Sector  : 190 in The Federation.\n"},
      {"empty.db", ""},
      {"header.db", sqlite_header + std::string(84, '\xff')},
      {"binary.db", std::string(4096, '\x07')},
  };
  for (const Case& c : cases) {
    const std::string file = dir.Write(c.name, c.bytes);
    for (const StoreAccess access : {StoreAccess::kRead, StoreAccess::kWrite}) {
      try {
        SqliteMapStore::Open(file, access);
        ADD_FAILURE() << c.name << " was opened";
      } catch (const RuntimeError& error) {
        EXPECT_EQ(error.code(), kInvalidData) << c.name << ": " << error.Report();
        EXPECT_EQ(error.file(), file);
      }
    }
    // Opening to write must not have touched the file either. This matters most for the empty one,
    // which SQLite by itself would take for a new database and fill.
    EXPECT_EQ(dir.Read(c.name), c.bytes) << c.name;
  }

  // An SQLite database of something else is left alone too.
  const std::string other = dir.Write("other.db", "");
  Connection(other, Connection::Mode::kReadWrite, 0).Exec("CREATE TABLE notes (text TEXT)");
  EXPECT_EQ(ErrorCodeOf([&] { SqliteMapStore::Open(other, StoreAccess::kWrite); }), kInvalidData);
  // The one entry is the notes table, so the refused open added no tables of its own.
  EXPECT_EQ(Connection(other, Connection::Mode::kReadOnly, 0)
                .QueryInt("SELECT count(*) FROM sqlite_schema"),
            1);
  EXPECT_EQ(ErrorCodeOf([&] { SqliteMapStore::Open(dir.File("missing.db"), StoreAccess::kRead); }),
            kFileNotFound);
}

TEST_F(SqliteMapStoreTest, ADamagedMapIsAClearErrorNeverACrash) {
  struct Case {
    const char* what;
    const char* sql;  // run on a small map with its checks and references off
  };
  // Each statement leaves a file that SQLite itself still reads but that breaks a rule of the map,
  // so it is the store's own checks that must notice.
  const Case cases[] = {
      {"a table gone", "DROP TABLE port_reports"},
      {"a state of no meaning", "UPDATE sectors SET state = 'lost' WHERE number = 2"},
      {"a warp's source of no meaning", "UPDATE warps SET source = 'rumour'"},
      {"a warp out of a sector that is not there", "UPDATE warps SET from_sector = 99"},
      {"a warp out of sector 0", "UPDATE warps SET from_sector = 0"},
      {"a report of a sector that is not there", "UPDATE port_reports SET sector = 0"},
      {"a gap in the sectors", "DELETE FROM sectors WHERE number = 3"},
      {"a universe beyond 65,535", "UPDATE meta SET universe = 70000"},
      {"a product that is not one", "UPDATE port_reports SET product = 7"},
      {"a percentage beyond an int", "UPDATE port_reports SET percent = 9999999999"},
      {"a class beyond 9", "UPDATE sectors SET port_class = 12 WHERE number = 1"},
  };
  for (const Case& c : cases) {
    const std::string file = dir.File("damaged.db");
    {
      // Four sectors are enough for every case: sector 1 has warps, a port and a report to spoil,
      // sector 2 a state, and removing sector 3 leaves a gap before 4.
      SqliteMapStore map = SqliteMapStore::Create(file, 4);
      Batch(map, [](SqliteMapStore& m) {
        m.SetComplete(1, std::vector<int>{2, 3}, WarpSource::kDisplay, At(1));
        m.SetPort(1, PortFacts{"Grav", 7, "SSS", false}, At(1));
        m.SetPortReport(1, 0, {false, 2500, 100, At(1)});
      });
    }
    {
      Connection raw(file, Connection::Mode::kReadWrite, 0);
      // Without this the table's own CHECK rules would refuse several of the values. The setting
      // belongs to this connection, so the store opened afterwards is not affected by it.
      raw.Exec("PRAGMA ignore_check_constraints = ON");
      raw.Exec(c.sql);
    }
    // The damage may be found on opening, on reading the sectors or on counting; which of them
    // notices is left open as long as the error is kInvalidData.
    EXPECT_EQ(ErrorCodeOf([&] {
                SqliteMapStore map = SqliteMapStore::Open(file, StoreAccess::kRead);
                map.ReadAll();
                map.Counts();
              }),
              kInvalidData)
        << c.what;
    // Reading the sectors alone is refused too: what reads only them must never take
    // a value out of its range.
    if (std::string_view(c.what) == "a class beyond 9") {
      EXPECT_EQ(ErrorCodeOf([&] { SqliteMapStore::Open(file, StoreAccess::kRead).ReadAll(); }),
                kInvalidData);
    }
    // The next case creates its map under the same name, and Create refuses a file that exists.
    std::filesystem::remove(file);
  }

  // Bytes overwritten inside the file's pages.
  {
    SqliteMapStore map = SqliteMapStore::Create(path, 2000);
    Batch(map, [](SqliteMapStore& m) {
      // Warps run in a ring, 1 to 2 and so on until 2000 leads back to 1. The number of sectors is
      // there to make the file large enough to damage.
      for (int sector = 1; sector <= 2000; ++sector)
        m.SetComplete(sector, std::vector<int>{sector % 2000 + 1}, WarpSource::kDump, At(sector));
    });
  }
  std::string bytes = dir.Read("alpha.db");
  ASSERT_GT(bytes.size(), 40000u);
  // The first 8192 bytes are left alone, and with them the file header, so the file still looks
  // like a database and the damage lies in the pages behind it.
  for (std::size_t i = 8192; i < bytes.size(); i += 3) bytes[i] = '\x5a';
  dir.Write("alpha.db", bytes);
  // All warps are read as well as all sectors, so that the pages of both are visited.
  const int code = ErrorCodeOf([&] {
    SqliteMapStore map = SqliteMapStore::Open(path, StoreAccess::kRead);
    map.ReadAll();
    map.AllWarps();
  });
  EXPECT_EQ(code, kInvalidData);
  std::filesystem::remove(path);  // no longer a map to check afterwards
}

TEST_F(SqliteMapStoreTest, RefusesAMapOfANewerLayout) {
  SqliteMapStore::Create(path, 10);
  // Raising user_version by one is all that marks the layout as newer; the tables are still the
  // present ones, so the refusal must come from the number.
  Connection(path, Connection::Mode::kReadWrite, 0)
      .Exec("PRAGMA user_version = " + std::to_string(kSchemaVersion + 1));
  for (const StoreAccess access : {StoreAccess::kRead, StoreAccess::kWrite}) {
    try {
      SqliteMapStore::Open(path, access);
      ADD_FAILURE() << "a newer layout was opened";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code(), kInvalidData);
      // The error code is the same as for a damaged file, so the text has to tell the player that
      // the map is from a newer layout.
      EXPECT_NE(error.text().find("newer"), std::string::npos) << error.text();
    }
  }
}

// A map as the first layout wrote it: sectors, warps and lines, no density or reports.
void WriteLayoutOne(const test::ScratchDir& dir, const std::string& name) {
  // Starts from an empty file, which SQLite takes as a new database, and runs the first migration
  // alone, so the file is at layout 1 without going through Create.
  Connection old(dir.Write(name, ""), Connection::Mode::kReadWrite, 0);
  old.Exec("BEGIN");
  old.Exec(Migrations()[0].Sql);
  // The third value of a warp is its position: 3 stands at 0 and 2 at 1, so sector 1 must read
  // back as 3, 2. The application id and version are set last and make the file pass as a map of
  // layout 1.
  old.Exec(
      "UPDATE meta SET universe = 3, current_sector = 2, current_log = 'old.log', "
      "current_line = 9;"
      "INSERT INTO sectors (number, state, port_name, port_class, port_pattern) VALUES"
      "  (1, 'complete', 'Grav', 7, 'SSS'), (2, 'seen', NULL, NULL, NULL),"
      "  (3, 'unknown', NULL, NULL, NULL);"
      "INSERT INTO warps VALUES (1, 3, 0, 'display'), (1, 2, 1, 'display');"
      "INSERT INTO sector_lines VALUES (1, 0, 'Planets', '(M) Terra');"
      "PRAGMA application_id = " +
      std::to_string(kApplicationId) + "; PRAGMA user_version = 1;");
  old.Exec("COMMIT");
}

// A reader of the first layout reads it as it is and writes nothing: a program that only
// reads may not change a player's file.
TEST_F(SqliteMapStoreTest, ReadsAFirstLayoutMapAsItIsWithoutWriting) {
  WriteLayoutOne(dir, "alpha.db");
  // Reads the raw file rather than querying it, so that any change, in the data or in the header,
  // is noticed.
  const auto bytes = [this] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes();
  {
    SqliteMapStore map = SqliteMapStore::Open(path, StoreAccess::kRead);
    // Still 1 while the store is open: opening to read does not migrate, so the reading code has
    // to cope with tables the first layout does not have.
    EXPECT_EQ(map.connection().QueryInt("PRAGMA user_version"), 1);
    const std::vector<StoredSector> all = map.ReadAll();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].State, KnownState::Complete);
    EXPECT_EQ(Targets(all[0]), (std::vector<int>{3, 2}));
    EXPECT_EQ(all[0].Port, (PortFacts{"Grav", 7, "SSS", false}));
    EXPECT_EQ(all[0].Display.Lines, (std::vector<DisplayLine>{{"Planets", "(M) Terra"}}));
    // The first layout stores neither reports nor densities. They read as empty instead of making
    // the read fail.
    EXPECT_EQ(all[0].Reports, (std::array<std::optional<ProductReport>, kProducts>{}));
    EXPECT_EQ(all[1].Density, std::nullopt);
    EXPECT_EQ(map.ReadSector(1), all[0]);
    const MapStats counts = map.Counts();
    EXPECT_EQ(std::make_tuple(counts.Sectors, counts.Complete, counts.Seen, counts.PortsTotal),
              std::make_tuple(3, 1, 1, 1));
    // The graph and the counts take their own ways through the file, so each is tried on the old
    // layout too.
    EXPECT_EQ(map.ReadKnownWarps().Warps, (std::vector<std::int32_t>{3, 2}));
    EXPECT_EQ(map.Current(), (CurrentSector{2, "old.log", 9}));
    EXPECT_THROW(map.BeginBatch(), std::logic_error);
  }
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(Connection(path, Connection::Mode::kReadOnly, 0).QueryInt("PRAGMA user_version"), 1);
}

TEST_F(SqliteMapStoreTest, BringsAFirstLayoutMapUpToDateKeepingWhatItHeld) {
  WriteLayoutOne(dir, "alpha.db");

  // Opening to write brings the file up to the present version at once; no batch has to be begun
  // for it.
  SqliteMapStore map = SqliteMapStore::Open(path, StoreAccess::kWrite);
  EXPECT_EQ(map.connection().QueryInt("PRAGMA user_version"), kSchemaVersion);
  // WriteLayoutOne does not set a journal mode, so it is the open for writing that switched the
  // file to WAL.
  EXPECT_EQ(map.connection().QueryText("PRAGMA journal_mode"), "wal");
  const StoredSector one = map.ReadSector(1);
  EXPECT_EQ(one.State, KnownState::Complete);
  EXPECT_EQ(Targets(one), (std::vector<int>{3, 2}));
  EXPECT_EQ(one.Port, (PortFacts{"Grav", 7, "SSS", false}));
  EXPECT_EQ(one.Display.Lines, (std::vector<DisplayLine>{{"Planets", "(M) Terra"}}));
  EXPECT_EQ(map.Current(), (CurrentSector{2, "old.log", 9}));

  // What the second layout added works on the migrated file.
  Batch(map, [](SqliteMapStore& m) {
    m.SetDensity(2, {1500, 2, 0, false}, At(4));
    m.SetPortReport(1, 0, {false, 2500, 100, At(5)});
  });
  // The right side is opened before the assignment replaces the writing store, so for a moment
  // both have the file open, after the batch is committed.
  map = SqliteMapStore::Open(path, StoreAccess::kRead);
  EXPECT_EQ(map.ReadSector(2).Density, (DensityScan{1500, 2, 0, false}));
  EXPECT_EQ(map.ReadSector(1).Reports[0], (ProductReport{false, 2500, 100, At(5)}));
}

TEST_F(SqliteMapStoreTest, WritesOnlyInABatchAndReadsBackAfterReopening) {
  {
    SqliteMapStore map = SqliteMapStore::Create(path, 300);
    // A write outside a batch is refused as an error in the calling code, so a change can't slip
    // in uncommitted or on its own.
    EXPECT_THROW(map.MarkSeen(5, At(1)), std::logic_error);
    Batch(map, [](SqliteMapStore& m) {
      m.SetComplete(190, std::vector<int>{39, 79, 199}, WarpSource::kDisplay, At(3, "12:00:00"));
      m.SetCurrentSector(190, "game.log", 1);
      m.SetNewestTime("12:00:00");
    });
  }
  SqliteMapStore map = SqliteMapStore::Open(path, StoreAccess::kRead);
  const StoredSector sector = map.ReadSector(190);
  EXPECT_EQ(sector.State, KnownState::Complete);
  EXPECT_EQ(Targets(sector), (std::vector<int>{39, 79, 199}));
  EXPECT_EQ(sector.LastSeen, At(3, "12:00:00"));
  EXPECT_EQ(map.Current(), (CurrentSector{190, "game.log", 1}));
  EXPECT_EQ(map.NewestTime(), "12:00:00");
  EXPECT_THROW(map.BeginBatch(), std::logic_error);  // opened to read
}

TEST_F(SqliteMapStoreTest, ADisplayReplacesEveryWarpAPlotAddsThemOnlyToSectorsNotComplete) {
  SqliteMapStore map = SqliteMapStore::Create(path, 20);
  // A plot step marks both its ends as seen and adds one warp to its start. The repeated step from
  // 1 to 3 adds no row and keeps the position of 3 before 4.
  Batch(map, [](SqliteMapStore& m) {
    m.AddPlotStep(1, 3, At(1));
    m.AddPlotStep(3, 11, At(1));
    m.AddPlotStep(1, 4, At(2));
    m.AddPlotStep(1, 3, At(2));  // again: no second row
  });
  StoredSector one = map.ReadSector(1);
  EXPECT_EQ(one.State, KnownState::Seen);
  EXPECT_EQ(Targets(one), (std::vector<int>{3, 4}));
  EXPECT_EQ(Sources(one), (std::vector<WarpSource>{WarpSource::kPlot, WarpSource::kPlot}));
  EXPECT_EQ(map.ReadSector(11).State, KnownState::Seen);
  EXPECT_EQ(map.ReadSector(11).LastSeen, At(1));

  Batch(map, [](SqliteMapStore& m) {
    // Replaces the plotted 3 and 4 entirely: 4 is gone, and 3 moves to the second place and
    // changes its source.
    m.SetComplete(1, std::vector<int>{5, 3, 2}, WarpSource::kDisplay, At(3));
    m.AddPlotStep(1, 9, At(4));  // the display knows 1's warps: the plot adds none
    m.MarkSeen(1, At(5));        // and seeing it again does not undo complete
  });
  one = map.ReadSector(1);
  EXPECT_EQ(one.State, KnownState::Complete);
  EXPECT_EQ(Targets(one), (std::vector<int>{5, 3, 2}));
  EXPECT_EQ(Sources(one), std::vector<WarpSource>(3, WarpSource::kDisplay));
  EXPECT_EQ(one.LastSeen, At(5));
  // The plot step from 1 to 9 added no warp, since 1 was complete, but it did make its far end
  // seen.
  EXPECT_EQ(map.ReadSector(9).State, KnownState::Seen);

  // A later display, a dump or imported warp data replaces them again, in its own order.
  Batch(map, [](SqliteMapStore& m) {
    m.SetComplete(1, std::vector<int>{2, 7}, WarpSource::kDump, At(6));
    m.SetComplete(3, std::vector<int>{1}, WarpSource::kImport, At(7));
  });
  EXPECT_EQ(map.ReadSector(1).Warps,
            (std::vector<StoredWarp>{{1, 2, WarpSource::kDump}, {1, 7, WarpSource::kDump}}));
  EXPECT_EQ(map.ReadSector(3).Warps, (std::vector<StoredWarp>{{3, 1, WarpSource::kImport}}));
  // Sorted by starting sector and then by position. The plotted warp from 3 to 11 is gone, since
  // imported data replaces what was there.
  EXPECT_EQ(map.AllWarps(), (std::vector<StoredWarp>{{1, 2, WarpSource::kDump},
                                                     {1, 7, WarpSource::kDump},
                                                     {3, 1, WarpSource::kImport}}));
  // A batch is opened first so that the refusal comes from the source kPlot, not from writing
  // outside a batch. Plotted warps go in through AddPlotStep, as a plot does not tell all the
  // warps of a sector.
  map.BeginBatch();
  EXPECT_THROW(map.SetComplete(4, std::vector<int>{1}, WarpSource::kPlot, At(8)),
               std::invalid_argument);
}

TEST_F(SqliteMapStoreTest, ADisplayReplacesTheLastOnesFactsAndLines) {
  SqliteMapStore map = SqliteMapStore::Create(path, 300);
  DisplayFacts first{
      "uncharted space.",
      "Keep out",
      Fighters{20, "yours", "Defensive"},
      3,
      5,
      {{"Planets", "(M) Terra"}, {"Traders", "Captain Zyrain, w/ 500 ftrs, in Ship"}}};
  Batch(map, [&](SqliteMapStore& m) { m.SetDisplay(279, first, At(10, "01:00:00")); });
  StoredSector sector = map.ReadSector(279);
  EXPECT_EQ(sector.Display, first);
  EXPECT_EQ(sector.DisplayAt, At(10, "01:00:00"));
  EXPECT_EQ(sector.State, KnownState::Unknown);  // seen or complete is the merge's to say

  // Fewer facts than the first display and empty ones among them: the beacon, fighters, mines and
  // hazard must be cleared, not kept from before.
  const DisplayFacts second{"The Federation.", "",           std::nullopt,
                            std::nullopt,      std::nullopt, {{"Ships", "Scout"}}};
  Batch(map, [&](SqliteMapStore& m) { m.SetDisplay(279, second, At(20)); });
  sector = map.ReadSector(279);
  EXPECT_EQ(sector.Display, second);
  EXPECT_EQ(sector.DisplayAt, At(20));
  // Sector 279 stands at index 278. Both ways of reading have to put the same sector together,
  // lines included.
  EXPECT_EQ(map.ReadAll()[278], sector);
}

TEST_F(SqliteMapStoreTest, PortsTheirClassesAndReports) {
  SqliteMapStore map = SqliteMapStore::Create(path, 10);
  Batch(map, [](SqliteMapStore& m) {
    m.SetPort(1, PortFacts{"Stargate Alpha I", 9, "", true}, At(1));
    m.SetPortClassIfUnknown(1, 3, "SBB", At(2));  // the class is known: kept
    m.SetPortClassIfUnknown(2, 1, "BBS", At(3));  // a dump names the class of an unnamed port
    m.SetPort(3, PortFacts{"Grav", 7, "SSS", false}, At(4));
    m.SetPortReport(3, 0, {false, 2500, 100, At(5, "03:24:11 PM")});
    m.SetPortReport(3, 2, {true, 850, 37, At(5, "03:24:11 PM")});
    m.SetPortReport(3, 0, {true, 0, 0, At(6)});  // a later report of the same product
    // Completes sectors 1 and 3 and leaves 2 as it is, which is what separates the ports that
    // count from the one that does not.
    m.SetComplete(1, std::vector<int>{2}, WarpSource::kDisplay, At(6));
    m.SetComplete(3, std::vector<int>{2}, WarpSource::kDump, At(6));
  });
  EXPECT_EQ(map.ReadSector(1).Port, (PortFacts{"Stargate Alpha I", 9, "", true}));
  EXPECT_EQ(map.ReadSector(1).PortAt, At(1));
  EXPECT_EQ(map.ReadSector(2).Port, (PortFacts{"", 1, "BBS", false}));
  const StoredSector three = map.ReadSector(3);
  EXPECT_EQ(three.Reports[0], (ProductReport{true, 0, 0, At(6)}));
  EXPECT_FALSE(three.Reports[1]);
  EXPECT_EQ(three.Reports[2], (ProductReport{true, 850, 37, At(5, "03:24:11 PM")}));

  // Ports count among the complete sectors only, as the classic map counts them: 2 is not.
  const MapStats counts = map.Counts();
  // The index is the class: the 1 at 7 is Grav in sector 3, the 1 at 9 the port of sector 1. The
  // class 1 port of sector 2 is left out, hence a total of 2.
  EXPECT_EQ(counts.PortsOfClass,
            (std::array<std::int32_t, kPortClasses>{0, 0, 0, 0, 0, 0, 0, 1, 0, 1}));
  EXPECT_EQ(counts.PortsTotal, 2);

  // A display without a port line: the port is gone, its reports stay as last seen.
  Batch(map, [](SqliteMapStore& m) { m.SetPort(3, std::nullopt, At(7)); });
  EXPECT_FALSE(map.ReadSector(3).Port);
  EXPECT_EQ(map.ReadSector(3).PortAt, At(7));
  EXPECT_EQ(map.Counts().PortsOfClass[7], 0);

  struct Bad {
    const char* what;
    std::function<void(SqliteMapStore&)> write;
  };
  const Bad bad[] = {
      {"class 10",
       [](SqliteMapStore& m) {
         m.SetPort(4, PortFacts{"X", 10, "", false}, At(8));
       }},
      {"pattern", [](SqliteMapStore& m) { m.SetPortClassIfUnknown(4, 2, "BXS", At(8)); }},
      {"product 3", [](SqliteMapStore& m) { m.SetPortReport(4, 3, {}); }},
      {"sector 0", [](SqliteMapStore& m) { m.SetPortReport(0, 1, {}); }},
  };
  for (const Bad& b : bad) {
    map.BeginBatch();
    EXPECT_ANY_THROW(b.write(map)) << b.what;
    // A refused write rolls back and ends the batch itself. Without that the BeginBatch of the
    // next case would run into a batch still open.
    EXPECT_FALSE(map.InBatch()) << b.what;
  }
}

// A report or a dump is made at its port: the sector was there to see, so where it was last
// seen moves with it, complete or not, as it does for a display or a scan.
TEST_F(SqliteMapStoreTest, APortReportOrDumpMovesWhereItsSectorWasLastSeen) {
  SqliteMapStore map = SqliteMapStore::Create(path, 10);
  Batch(map, [](SqliteMapStore& m) {
    m.SetComplete(1, std::vector<int>{2}, WarpSource::kDisplay, At(1));
    m.SetPort(1, PortFacts{"Grav", 7, "SSS", false}, At(1));
    m.SetComplete(2, std::vector<int>{1}, WarpSource::kDisplay, At(2));
  });
  Batch(map, [](SqliteMapStore& m) {
    m.SetPortReport(1, 0, {false, 2500, 100, At(5, "03:24:11 PM")});
    m.SetPortClassIfUnknown(2, 1, "BBS", At(6, "03:25:00 PM"));
    // Sector 3 was unknown and no port was ever set there. The report alone makes it seen, at the
    // log and line the report carries inside it.
    m.SetPortReport(3, 1, {true, 850, 37, {"other.log", 7, ""}});
    m.SetPortClassIfUnknown(4, 2, "BSB", At(8));
    m.SetPortClassIfUnknown(1, 3, "SBB", At(9));  // the class is known: only the sighting
  });
  const struct {
    int sector;
    KnownState state;
    SeenAt at;
  } cases[] = {
      {1, KnownState::Complete, At(9)},
      {2, KnownState::Complete, At(6, "03:25:00 PM")},
      {3, KnownState::Seen, {"other.log", 7, ""}},
      {4, KnownState::Seen, At(8)},
  };
  for (const auto& c : cases) {
    const StoredSector sector = map.ReadSector(c.sector);
    EXPECT_EQ(sector.State, c.state) << c.sector;
    EXPECT_EQ(sector.LastSeen, c.at) << c.sector;
  }
  EXPECT_EQ(map.ReadSector(1).Port, (PortFacts{"Grav", 7, "SSS", false}));
  EXPECT_EQ(map.ReadSector(1).PortAt, At(1));
}

TEST_F(SqliteMapStoreTest, DensityScansAndTheUniverseGrowing) {
  // Begins with no sectors at all: the writes below name sectors that are not there yet and must
  // make room for them.
  SqliteMapStore map = SqliteMapStore::Create(path, 0);
  Batch(map, [](SqliteMapStore& m) {
    m.SetDensity(2921, {1500, 2, 0, false}, At(1));
    m.SetComplete(10, std::vector<int>{4346, 9}, WarpSource::kDump, At(2));
  });
  EXPECT_EQ(map.SectorCount(), 4346);  // the farthest end of a warp counts
  const StoredSector scanned = map.ReadSector(2921);
  EXPECT_EQ(scanned.State, KnownState::Seen);
  EXPECT_EQ(scanned.Density, (DensityScan{1500, 2, 0, false}));
  EXPECT_EQ(scanned.DensityAt, At(1));
  EXPECT_TRUE(scanned.Warps.empty());  // a warp count is not the warps

  Batch(map, [](SqliteMapStore& m) {
    m.GrowUniverse(5000);  // the settings line
    m.GrowUniverse(20);    // never shrinks
    // Setting the current sector grows the universe as well, here to the highest number a map can
    // hold, but does not make that sector seen.
    m.SetCurrentSector(65535, "b.log", 7);
  });
  EXPECT_EQ(map.SectorCount(), 65535);
  MapStats expected;
  expected.Sectors = 65535;
  // Sector 10 is the complete one and 2921 the seen one, so 65535 - 2 = 65533 stay unknown. The
  // filled-in sectors between, and 65535 itself, count as unknown.
  expected.Complete = 1;
  expected.Seen = 1;
  EXPECT_EQ(map.Counts(), expected);
  EXPECT_EQ(map.Counts().Unknown(), 65533);
  EXPECT_EQ(map.ReadAll().size(), 65535u);
  map.BeginBatch();
  // One past the limit is refused instead of growing the universe, and the refusal ends the batch.
  EXPECT_THROW(map.MarkSeen(65536, At(1)), std::out_of_range);
  EXPECT_FALSE(map.InBatch());
}

TEST_F(SqliteMapStoreTest, AFailedBatchLeavesNothingOfItself) {
  SqliteMapStore map = SqliteMapStore::Create(path, 100);
  Batch(map, [](SqliteMapStore& m) {
    m.SetComplete(1, std::vector<int>{2}, WarpSource::kDisplay, At(1));
  });
  const std::vector<StoredSector> before = map.ReadAll();

  map.BeginBatch();
  map.SetComplete(1, std::vector<int>{3, 4}, WarpSource::kDisplay, At(2));
  map.SetPort(2, PortFacts{"Grav", 7, "SSS", false}, At(2));
  map.GrowUniverse(200);
  EXPECT_EQ(map.SectorCount(), 200);  // the batch reads its own writes
  // The amount of -1 is what is refused. The three good writes before it, the growth to 200 among
  // them, go with the failed one, so the map equals before again.
  EXPECT_THROW(map.SetPortReport(2, 0, {false, -1, 100, At(3)}), RuntimeError);  // breaks a rule
  EXPECT_FALSE(map.InBatch());
  EXPECT_EQ(map.ReadAll(), before);

  // Nor does a batch that is never committed, nor one whose program is killed.
  map.BeginBatch();
  map.MarkSeen(50, At(4));
  map.RollbackBatch();
  {
    // This store goes out of scope with its batch open, which must count as a rollback and not as
    // a commit.
    SqliteMapStore other = SqliteMapStore::Open(path, StoreAccess::kWrite);
    other.BeginBatch();
    other.MarkSeen(60, At(5));
  }
  {
    // A process of its own is killed inside its batch, so no destructor and no rollback runs. What
    // it left in the files has to be discarded by the next program that opens the map.
    test::LiveChild writer([&] {
      SqliteMapStore killed = SqliteMapStore::Open(path, StoreAccess::kWrite);
      killed.BeginBatch();
      killed.SetComplete(1, std::vector<int>{9, 8, 7}, WarpSource::kDisplay, At(6));
      killed.GrowUniverse(1000);
      killed.ReadAll();  // keeps its pages in the cache, some maybe written out
    });
    writer.Kill();
  }
  SqliteMapStore after = SqliteMapStore::Open(path, StoreAccess::kWrite);
  EXPECT_EQ(after.ReadAll(), before);
}

TEST_F(SqliteMapStoreTest, AReaderBesideAnOpenBatchSeesTheLastCommitAndDoesNotWait) {
  SqliteMapStore writer = SqliteMapStore::Create(path, 50);
  Batch(writer, [](SqliteMapStore& m) {
    m.SetComplete(1, std::vector<int>{2}, WarpSource::kDisplay, At(1));
  });
  // With a timeout of 0 any need to wait for the writer would turn into an error, so the reads
  // below passing shows there was none.
  SqliteMapStore reader = SqliteMapStore::Open(path, StoreAccess::kRead, /*busy_timeout_ms=*/0);
  const std::vector<StoredSector> committed = reader.ReadAll();

  writer.BeginBatch();
  writer.SetComplete(1, std::vector<int>{3, 4}, WarpSource::kDisplay, At(2));
  writer.GrowUniverse(60);
  // Without waiting (a timeout of 0 would fail at once), from this process and another.
  EXPECT_EQ(reader.ReadAll(), committed);
  EXPECT_EQ(reader.SectorCount(), 50);
  // Opened while the batch is already under way, to show that opening needs no lock the writer
  // holds either.
  SqliteMapStore late = SqliteMapStore::Open(path, StoreAccess::kRead, 0);
  EXPECT_EQ(late.ReadSector(1), committed[0]);
  // The comparison is made in the child and comes back as its exit status, 0 for equal, since a
  // failure recorded in the child's copy of the test would not reach this process.
  const test::ChildEnd child = test::RunInChild([&] {
    SqliteMapStore elsewhere = SqliteMapStore::Open(path, StoreAccess::kRead, 0);
    test::ExitChild(elsewhere.ReadAll() == committed ? 0 : 1);
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.status, 0);

  writer.CommitBatch();
  // The same reader moves on to the new commit by itself: each read after the commit sees the
  // latest state without reopening.
  EXPECT_EQ(Targets(reader.ReadSector(1)), (std::vector<int>{3, 4}));
  EXPECT_EQ(reader.SectorCount(), 60);
  // A second writer meanwhile is told the map is busy instead of waiting past its timeout.
  writer.BeginBatch();
  SqliteMapStore second = SqliteMapStore::Open(path, StoreAccess::kWrite, 0);
  // Opening a second writer is allowed. It is beginning the batch that needs the write lock and
  // fails with kLockViolation.
  EXPECT_EQ(ErrorCodeOf([&] { second.BeginBatch(); }), kLockViolation);
  // One that may wait is told at once when it only tries, and begins once the map is free.
  SqliteMapStore patient = SqliteMapStore::Open(path, StoreAccess::kWrite);
  // Answers false instead of throwing or using up the store's timeout, and leaves no batch open,
  // so the caller can simply try again later.
  EXPECT_FALSE(patient.TryBeginBatch());
  EXPECT_FALSE(patient.InBatch());
  writer.CommitBatch();
  // An ASSERT, because the writes that follow would be refused without a batch.
  ASSERT_TRUE(patient.TryBeginBatch());
  patient.GrowUniverse(70);
  patient.CommitBatch();
  EXPECT_EQ(reader.SectorCount(), 70);
}

// What the sqlite3 shell prints for a query of the file, or nullopt without the shell.
std::optional<std::string> ShellQuery(const std::string& file, const std::string& sql) {
  // The shell sees the path in single and the query in double quotes, so the query itself may use
  // single quotes but no double ones. Errors are sent to the same output, where they make the
  // comparison fail instead of getting lost.
  const std::string command = "sqlite3 -readonly '" + file + "' \"" + sql + "\" 2>&1";
  FILE* shell = ::popen(command.c_str(), "r");
  if (!shell) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, shell)) > 0;) out.append(buffer, n);
  const int status = ::pclose(shell);
  // 127 is the status by which a shell says that it found no such command. Any other failure of
  // sqlite3 comes back as its output.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return std::nullopt;
  return out;
}

TEST_F(SqliteMapStoreTest, ThePlayerQueriesTheMapWithTheSqliteShellWhileABatchIsOpen) {
  SqliteMapStore map = SqliteMapStore::Create(path, 10);
  Batch(map, [](SqliteMapStore& m) {
    m.SetComplete(1, std::vector<int>{3, 2}, WarpSource::kDisplay, At(1));
    m.AddPlotStep(4, 5, At(2));
    m.SetPort(3, PortFacts{"Grav", 7, "SSS", false}, At(3));
  });
  // The batch stays open during all the queries, so the shell must see warps 3 and 2 of sector 1
  // and not the uncommitted 9.
  map.BeginBatch();
  map.SetComplete(1, std::vector<int>{9}, WarpSource::kDisplay, At(4));
  const auto warps = ShellQuery(
      path, "SELECT from_sector, to_sector, source FROM warps ORDER BY from_sector, position");
  // Skipping leaves the batch open; it goes when map is destroyed.
  if (!warps) GTEST_SKIP() << "no sqlite3 shell here (scripts/packages.sh installs it)";
  EXPECT_EQ(*warps, "1|3|display\n1|2|display\n4|5|plot\n");
  // Complete is sector 1, seen are 4 and 5, the ends of the plot step. Sector 3 counts among the 7
  // unknown although it has a port, as SetPort alone does not change the state.
  EXPECT_EQ(ShellQuery(path, "SELECT state, count(*) FROM sectors GROUP BY state ORDER BY state"),
            "complete|1\nseen|2\nunknown|7\n");
  EXPECT_EQ(ShellQuery(path,
                       "SELECT port_name, port_class, port_pattern FROM sectors "
                       "WHERE port_class IS NOT NULL"),
            "Grav|7|SSS\n");
  map.CommitBatch();
}

// A run of operations of every kind, the same for the same seed.
void RandomOperations(SqliteMapStore& map, unsigned seed) {
  // A seed gives the same run within one build, but the standard leaves open how a distribution
  // turns the generator's numbers into values. So the tests compare maps made in the same run and
  // keep no expected values.
  std::mt19937 random(seed);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  // The counter doubles as the line number, so every operation has a place of its own and the last
  // one to touch a fact can be told from its sighting.
  for (int line = 1; line <= 400; ++line) {
    const int sector = pick(1, 120);
    const SeenAt at{"log" + std::to_string(pick(1, 2)), line,
                    pick(0, 1) ? "" : "10:00:0" + std::to_string(pick(0, 9))};
    switch (pick(0, 7)) {
      case 0: {
        // From none to six warps with targets up to 130, so empty lists, repeated targets, warps
        // to the sector itself and growth past the first 100 sectors can all come up.
        std::vector<int> warps(static_cast<std::size_t>(pick(0, 6)));
        for (int& to : warps) to = pick(1, 130);
        map.SetComplete(sector, warps, pick(0, 1) ? WarpSource::kDisplay : WarpSource::kDump, at);
        break;
      }
      case 1:
        map.MarkSeen(sector, at);
        break;
      case 2:
        map.AddPlotStep(sector, pick(1, 130), at);
        break;
      case 3:
        map.SetDisplay(sector,
                       {"space",
                        pick(0, 1) ? "" : "beacon",
                        Fighters{pick(0, 99), "yours", "Toll"},
                        std::nullopt,
                        pick(0, 100),
                        {{"Planets", "(M) P" + std::to_string(line)}}},
                       at);
        break;
      case 4:
        map.SetPort(sector, PortFacts{"Port", pick(0, 9), "BSB", false}, at);
        break;
      case 5:
        map.SetPortReport(sector, pick(0, 2), {pick(0, 1) == 1, pick(0, 3000), pick(0, 100), at});
        break;
      case 6:
        map.SetDensity(sector, {pick(0, 9999), pick(0, 6), pick(0, 100), pick(0, 1) == 1}, at);
        break;
      default:
        map.SetCurrentSector(sector, at.Log, line);
        break;
    }
  }
  map.SetNewestTime("10:00:09");
}

// Everything the store gives out, side by side, so that two maps are compared by what a reader
// gets and not by the bytes of their files.
struct Snapshot {
  std::vector<StoredSector> sectors;
  MapStats counts;
  KnownWarps known;
  std::vector<StoredWarp> warps;
  std::optional<CurrentSector> current;
  std::string newest;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot SnapshotOf(SqliteMapStore& map) {
  return {map.ReadAll(),  map.Counts(),  map.ReadKnownWarps(),
          map.AllWarps(), map.Current(), map.NewestTime()};
}

TEST_F(SqliteMapStoreTest, TheSameOperationsAgainLeaveTheSameMap) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    const std::string file = dir.File("seed" + std::to_string(seed) + ".db");
    SqliteMapStore map = SqliteMapStore::Create(file, 100);
    Batch(map, [&](SqliteMapStore& m) { RandomOperations(m, seed); });
    const Snapshot once = SnapshotOf(map);
    // The second run starts from the finished map. It ends the same only if early operations do no
    // harm to later results: a plot step for a sector that was completed later in the run must now
    // add nothing.
    Batch(map, [&](SqliteMapStore& m) { RandomOperations(m, seed); });
    EXPECT_EQ(SnapshotOf(map), once) << "seed " << seed;

    // Nothing of the machine (its clock, the file's name) enters: another file, the same map.
    SqliteMapStore fresh = SqliteMapStore::Create(file + "2", 100);
    Batch(fresh, [&](SqliteMapStore& m) { RandomOperations(m, seed); });
    EXPECT_EQ(SnapshotOf(fresh), once) << "seed " << seed;
    EXPECT_EQ(fresh.connection().QueryText("PRAGMA integrity_check"), "ok");
  }
}

// SetSectorRow with SetWarps (SetWarpSource for a list given again) and SetDisplayLines
// writes what the calls of one fact each write: the same random facts through both ways
// leave the same map, warps whose list stays and whose source changes among them.
TEST_F(SqliteMapStoreTest, OneRowAtOnceWritesWhatTheCallsOfOneFactWrite) {
  for (const unsigned seed : {4u, 5u}) {
    // Both maps get the same facts in the same order: plain through the calls of one fact each,
    // rows through the single row write with warps and lines written apart.
    SqliteMapStore plain = SqliteMapStore::Create(dir.File("plain" + std::to_string(seed)), 40);
    SqliteMapStore rows = SqliteMapStore::Create(dir.File("rows" + std::to_string(seed)), 40);
    std::mt19937 random(seed);
    const auto pick = [&](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    // The value is worked out before the choice is drawn, so the random numbers inside it are used
    // up even when the result is empty.
    const auto maybe = [&](auto value) { return pick(0, 1) ? std::optional(value) : std::nullopt; };
    // Each sector's last warps and their sources, as both maps must hold them.
    std::map<int, std::pair<std::vector<int>, std::vector<WarpSource>>> last_warps;
    plain.BeginBatch();
    rows.BeginBatch();
    for (int line = 1; line <= 300; ++line) {
      const int sector = pick(1, 30);
      // About one time in six the place is empty, so that writing no place at all is compared as
      // well.
      const SeenAt at = pick(0, 5) ? At(line, pick(0, 1) ? "" : "10:00:01") : SeenAt{};
      // Holds pointers to the facts, and a null pointer means leave that fact alone. It is made
      // anew for each line, and what it points to must last until SetSectorRow returns.
      SectorRowChanges changes;
      switch (pick(0, 4)) {
        case 0: {
          // Two lists only, so that a list comes again with the other source.
          const std::vector<int> warps = pick(0, 1) ? std::vector{2, 9, 33} : std::vector{4};
          const WarpSource source = pick(0, 1) ? WarpSource::kDisplay : WarpSource::kDump;
          plain.SetComplete(sector, warps, source, at);
          // SetWarpSource is for a list that the sector already has, so the test has to remember
          // the last one: {4} from a display and then {4} from a dump changes nothing but the
          // source, any other list goes through SetWarps.
          if (last_warps.contains(sector) && last_warps[sector].first == warps)
            rows.SetWarpSource(sector, source);
          else
            rows.SetWarps(sector, warps, source);
          last_warps[sector] = {warps, std::vector(warps.size(), source)};
          // SetComplete does three things at once, the warps, the state and the sighting. Here the
          // warps are written above, and the row write adds the other two.
          changes.Complete = true;
          changes.Seen = &at;
          rows.SetSectorRow(sector, changes);
          break;
        }
        case 1:
          plain.MarkSeen(sector, at);
          changes.Seen = &at;
          rows.SetSectorRow(sector, changes);
          break;
        case 2: {
          // Empty texts and absent numbers are mixed in at random, so a fact that one way stores
          // as empty and the other as absent would show as a difference.
          DisplayFacts display{pick(0, 1) ? "" : "space",
                               pick(0, 1) ? "" : "FedSpace",
                               maybe(Fighters{pick(0, 99), pick(0, 1) ? "" : "yours", "Toll"}),
                               maybe(std::int64_t{pick(0, 250)}),
                               maybe(pick(0, 100)),
                               {}};
          if (pick(0, 1))
            display.Lines.push_back({"Planets", "(M) P" + std::to_string(pick(0, 2))});
          plain.SetDisplay(sector, display, at);
          // The lines are not part of the row, so they are written by a call of their own, also
          // when there are none: an empty list must clear those of an earlier display.
          rows.SetDisplayLines(sector, display.Lines);
          changes.Display = &display;
          changes.DisplayAt = &at;
          rows.SetSectorRow(sector, changes);
          break;
        }
        case 3: {
          const std::optional<PortFacts> port =
              maybe(PortFacts{pick(0, 1) ? "" : "Grav", maybe(pick(0, 9)), pick(0, 1) ? "" : "SSB",
                              pick(0, 1) == 1});
          plain.SetPort(sector, port, at);
          // A pointer to an empty optional says that there is no port and clears the old one,
          // unlike a null pointer, which would leave the port as it was.
          changes.Port = &port;
          changes.PortAt = &at;
          rows.SetSectorRow(sector, changes);
          break;
        }
        default: {
          const DensityScan scan{pick(0, 9999), pick(0, 6), pick(0, 100), pick(0, 1) == 1};
          plain.SetDensity(sector, scan, at);
          // A density scan marks its sector as seen, so Seen goes with it here. The display and
          // port cases leave it out because SetDisplay and SetPort do not touch the state.
          changes.Seen = &at;
          changes.Density = &scan;
          changes.DensityAt = &at;
          rows.SetSectorRow(sector, changes);
          break;
        }
      }
    }
    plain.CommitBatch();
    rows.CommitBatch();
    EXPECT_EQ(SnapshotOf(rows), SnapshotOf(plain)) << "seed " << seed;
    // Checks the warps against the test's own record too, since two maps that went wrong in the
    // same way would still compare equal.
    for (const auto& [sector, warps] : last_warps) {
      const StoredSector stored = rows.ReadSector(sector);
      EXPECT_EQ(std::pair(Targets(stored), Sources(stored)), warps) << "sector " << sector;
    }
  }
}

TEST_F(SqliteMapStoreTest, OneRowAtOnceRefusesAFactWithoutWhereItWasSeen) {
  SqliteMapStore map = SqliteMapStore::Create(path, 10);
  const DisplayFacts display;
  const std::optional<PortFacts> port;
  const DensityScan scan;
  // One fact in each, with its place left null. The facts themselves are plain empty ones, so
  // nothing but the absent place can be the reason for the refusal.
  SectorRowChanges changes[3];
  changes[0].Display = &display;
  changes[1].Port = &port;
  changes[2].Density = &scan;
  for (const SectorRowChanges& without : changes) {
    // Each round needs a batch of its own, because the refusal ends the one it happens in.
    map.BeginBatch();
    EXPECT_THROW(map.SetSectorRow(3, without), std::invalid_argument);
    EXPECT_FALSE(map.InBatch());  // the batch rolled back
  }
}

}  // namespace
}  // namespace quarnel::sqlite_map
