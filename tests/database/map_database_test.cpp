// The model's front door for programs without a terminal: the catalogue's databases, a
// database opened by name or by path under its lock, its records and its statistics.
#include "database/map_database.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/database_file.h"
#include "platform/runtime_error.h"
#include "support/database_files.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

using test::Complete;
using test::Entry;
using test::Seen;

// Lock waits in virtual time: each pause is counted, none is slept.
struct CountedWait {
  int pauses = 0;
  LockWait Wait(int wait_ms = 500) {
    return {[this](int) { ++pauses; }, wait_ms};
  }
};

const std::map<int, SectorRecord> kSectors = {
    {1, Complete(0, "Sol")},   {2, Complete(2, "Rylos")},   {3, Seen(3, "Beta")},
    {17, Complete(4, "None")}, {4000, Complete(3, "Last")},
};

struct MapDatabaseTest : ::testing::Test {
  test::ScratchWorkDir dir;
  CountedWait counted;

  MapDatabaseTest() {
    test::WriteCatalogue({Entry("ALPHA", "First", {1, 2, 3, 4}), Entry("BETA    ", "Second"),
                          Entry("gamma", "Typed by hand")});
    test::WriteDatabase("ALPHA.DAT", kSectors);
    test::WriteDatabase("BETA.DAT");
    test::WriteDatabase("gamma.DAT");
  }
};

TEST_F(MapDatabaseTest, TheCatalogueListsTheSlotsInUseUpToTheFirstFreeOne) {
  auto listed = ReadCatalogue(counted.Wait());
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 3u);
  EXPECT_EQ((*listed)[0], (CatalogueDatabase{0, Entry("ALPHA", "First", {1, 2, 3, 4})}));
  EXPECT_EQ((*listed)[2].Slot, 2);
  EXPECT_EQ((*listed)[2].Entry.FileName, "gamma");

  // A slot after a free one is not listed, as the program's list does not show it.
  std::vector<MapRefEntry> slots = {Entry("ALPHA", "First"), MapRefEntry{}, Entry("LATE", "x")};
  test::WriteCatalogue(slots);
  listed = ReadCatalogue(counted.Wait());
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(listed->size(), 1u);
  EXPECT_EQ(counted.pauses, 0);
}

TEST_F(MapDatabaseTest, NamesAreFoundAsTheCatalogueStoresThem) {
  const auto listed = ReadCatalogue(counted.Wait());
  ASSERT_TRUE(listed.has_value());
  const std::pair<const char*, int> cases[] = {
      {"ALPHA", 0}, {"alpha", 0}, {"Alpha  ", 0}, {"BETA", 1},  {"beta", 1},
      {"GAMMA", 2}, {"gamma", 2}, {"DELTA", -1},  {"ALPH", -1}, {"", -1},
  };
  for (const auto& [name, slot] : cases) {
    const CatalogueDatabase* found = FindDatabase(*listed, name);
    EXPECT_EQ(found ? found->Slot : -1, slot) << '"' << name << '"';
  }
}

TEST_F(MapDatabaseTest, ADatabaseOpensByItsNameOrByItsPath) {
  MapDatabase db;
  ASSERT_EQ(db.OpenNamed("beta", DatabaseAccess::Read, counted.Wait()), OpenResult::Opened);
  EXPECT_EQ(db.FileName(), "BETA.DAT");
  ASSERT_TRUE(db.Listed().has_value());
  EXPECT_EQ(db.Listed()->Slot, 1);
  EXPECT_EQ(db.Listed()->Entry.Description, "Second");

  EXPECT_EQ(db.OpenNamed("DELTA", DatabaseAccess::Read, counted.Wait()),
            OpenResult::NotInCatalogue);
  EXPECT_FALSE(db.IsOpen());
  EXPECT_FALSE(db.Listed().has_value());

  const std::string path = dir.path() + "/ALPHA.DAT";
  ASSERT_EQ(db.OpenFile(path, DatabaseAccess::Read, counted.Wait()), OpenResult::Opened);
  EXPECT_EQ(db.FileName(), path);
  EXPECT_FALSE(db.Listed().has_value()) << "a file opened by path has no catalogue slot";
  EXPECT_EQ(db.ReadSector(2), Complete(2, "Rylos"));

  try {
    db.OpenFile("MISSING.DAT", DatabaseAccess::Read, counted.Wait());
    ADD_FAILURE() << "a missing file opened";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
  EXPECT_EQ(counted.pauses, 0);
}

TEST_F(MapDatabaseTest, ReadersShareADatabaseAndAWriterWaitsThenGivesUp) {
  MapDatabase reader, other_reader, writer;
  ASSERT_EQ(reader.OpenNamed("ALPHA", DatabaseAccess::Read, counted.Wait()), OpenResult::Opened);
  ASSERT_EQ(other_reader.OpenNamed("ALPHA", DatabaseAccess::Read, counted.Wait()),
            OpenResult::Opened);
  EXPECT_EQ(counted.pauses, 0);

  EXPECT_EQ(writer.OpenNamed("ALPHA", DatabaseAccess::Write, counted.Wait(500)), OpenResult::InUse);
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(counted.pauses, 500 / kLockPollMs) << "waited its time, then failed, nothing shown";

  reader.Close();
  other_reader.Close();
  ASSERT_EQ(writer.OpenNamed("ALPHA", DatabaseAccess::Write, counted.Wait()), OpenResult::Opened);
  EXPECT_EQ(reader.OpenFile("ALPHA.DAT", DatabaseAccess::Read, counted.Wait(0)), OpenResult::InUse);
}

TEST_F(MapDatabaseTest, ACatalogueInUseGivesUpAsADatabaseDoes) {
  CatalogueFile changing;
  ASSERT_TRUE(changing.Lock(LockKind::Exclusive));
  EXPECT_FALSE(ReadCatalogue(counted.Wait(300)).has_value());
  MapDatabase db;
  EXPECT_EQ(db.OpenNamed("ALPHA", DatabaseAccess::Read, counted.Wait(300)), OpenResult::InUse);
  EXPECT_EQ(counted.pauses, 2 * 300 / kLockPollMs);
  changing.Close();
  EXPECT_EQ(db.OpenNamed("ALPHA", DatabaseAccess::Read, counted.Wait(300)), OpenResult::Opened);
}

TEST_F(MapDatabaseTest, AllRecordsAreReadAtOnceAndIteratedWithTheirNumbers) {
  MapDatabase db;
  ASSERT_EQ(db.OpenNamed("ALPHA", DatabaseAccess::Read, counted.Wait()), OpenResult::Opened);
  const SectorMap map = db.ReadAll();
  int expected_sector = 1;
  std::map<int, SectorRecord> known;
  for (const auto& [sector, record] : map) {
    ASSERT_EQ(sector, expected_sector++);
    EXPECT_EQ(&record, &map.Sector(sector));
    if (record != BlankSectorRecord()) known.emplace(sector, record);
  }
  EXPECT_EQ(expected_sector, kSectorCount + 1);
  EXPECT_EQ(known, kSectors);
  for (int sector : {1, 3, 17, 1234, 4000}) EXPECT_EQ(db.ReadSector(sector), map.Sector(sector));
  for (int sector : {0, -1, 4001}) {
    EXPECT_THROW(map.Sector(sector), std::out_of_range) << sector;
    EXPECT_THROW(db.ReadSector(sector), std::out_of_range) << sector;
  }
}

TEST_F(MapDatabaseTest, TheStatisticsAreThoseTheProgramCompiles) {
  MapDatabase db;
  ASSERT_EQ(db.OpenNamed("ALPHA", DatabaseAccess::Read, counted.Wait()), OpenResult::Opened);
  const DatabaseStats stats = db.CompileStats();
  EXPECT_EQ(stats, (DatabaseStats{{1, 0, 1, 1}, 3, 4, 1}));

  RecordFile file(kSectorRecordSize);
  file.Open("ALPHA.DAT");
  DatabaseStats compiled;
  int blocks = 0;
  CompileStatsFrom(file, compiled, [&] { ++blocks; });
  EXPECT_EQ(compiled, stats);
  EXPECT_EQ(blocks, 50);
  EXPECT_EQ(StatsOf(db.ReadAll().Records()), stats);
}

TEST_F(MapDatabaseTest, AShortFileIsReadPastItsEnd) {
  std::vector<std::uint8_t> bytes = test::DatabaseFileBytes(kSectors);
  bytes.resize(bytes.size() - 1);
  test::WriteBytes("ALPHA.DAT", bytes);
  MapDatabase db;
  ASSERT_EQ(db.OpenNamed("ALPHA", DatabaseAccess::Read, counted.Wait()), OpenResult::Opened);
  try {
    db.ReadAll();
    ADD_FAILURE() << "a short file was read whole";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kDiskReadError);
  }
}

TEST(SectorMapTest, HoldsExactlyTheSectorsOfADatabase) {
  for (std::size_t count : {std::size_t{0}, std::size_t{3999}, std::size_t{4001}})
    EXPECT_THROW(SectorMap(std::vector<SectorRecord>(count)), std::invalid_argument) << count;
  std::vector<SectorRecord> records(kSectorCount);
  records[41] = Complete(1, "Forty-two");
  const SectorMap map(std::move(records));
  EXPECT_EQ(map.Sector(42), Complete(1, "Forty-two"));
  EXPECT_EQ(map.Records().size(), static_cast<std::size_t>(kSectorCount));
  EXPECT_EQ(std::distance(map.begin(), map.end()), kSectorCount);
}

TEST(CatalogueAbsentTest, NoCatalogueIsFileNotFound) {
  test::ScratchWorkDir dir;
  try {
    ReadCatalogue({[](int) {}, 0});
    ADD_FAILURE() << "no catalogue was read";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
}

}  // namespace
}  // namespace quarnel
