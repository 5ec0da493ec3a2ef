// The model's front door for programs without a terminal: the catalogue's databases, a
// database opened by name or by path under its lock, its sectors and its statistics.
#include "database/map_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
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

// Opens must succeed in these tests; the database then.
std::unique_ptr<MapDatabase> Opened(OpenedMap opened) {
  if (opened.Result != OpenResult::Opened) throw std::runtime_error("the database did not open");
  return std::move(opened.Database);
}

TEST_F(MapDatabaseTest, ADatabaseOpensByItsNameOrByItsPath) {
  OpenedMap named = OpenMapNamed("beta", DatabaseAccess::Read, counted.Wait());
  ASSERT_EQ(named.Result, OpenResult::Opened);
  EXPECT_EQ(named.Database->Path(), "BETA.DAT");
  EXPECT_EQ(named.Database->Kind(), MapKind::Classic);
  ASSERT_TRUE(named.Database->Choice().Listed.has_value());
  EXPECT_EQ(named.Database->Choice().Listed->Slot, 1);
  EXPECT_EQ(named.Database->Choice().Listed->Entry.Description, "Second");
  EXPECT_EQ(named.Database->SectorCount(), kSectorCount);

  const OpenedMap unknown = OpenMapNamed("DELTA", DatabaseAccess::Read, counted.Wait());
  EXPECT_EQ(unknown.Result, OpenResult::NotInCatalogue);
  EXPECT_EQ(unknown.Database, nullptr);

  const std::string path = dir.path() + "/ALPHA.DAT";
  const auto by_path = Opened(OpenMapFile(path, DatabaseAccess::Read, counted.Wait()));
  EXPECT_EQ(by_path->Path(), path);
  EXPECT_FALSE(by_path->Choice().Listed.has_value()) << "a file opened by path has no slot";
  const auto by_name = Opened(OpenMapNamed("Alpha", DatabaseAccess::Read, counted.Wait()));
  EXPECT_EQ(by_name->ReadAll(), by_path->ReadAll()) << "the same file, however it was named";
  EXPECT_EQ(by_path->ReadSector(2), by_name->ReadSector(2));
  EXPECT_EQ(by_path->ReadSector(2).PortName, "Rylos");

  try {
    OpenMapFile("MISSING.DAT", DatabaseAccess::Read, counted.Wait());
    ADD_FAILURE() << "a missing file opened";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
  EXPECT_EQ(counted.pauses, 0);
}

TEST_F(MapDatabaseTest, ReadersShareADatabaseAndAWriterWaitsThenGivesUp) {
  auto reader = Opened(OpenMapNamed("ALPHA", DatabaseAccess::Read, counted.Wait()));
  auto other_reader = Opened(OpenMapFile("ALPHA.DAT", DatabaseAccess::Read, counted.Wait()));
  EXPECT_EQ(counted.pauses, 0);

  const OpenedMap writer = OpenMapNamed("ALPHA", DatabaseAccess::Write, counted.Wait(500));
  EXPECT_EQ(writer.Result, OpenResult::InUse);
  EXPECT_EQ(writer.Database, nullptr);
  EXPECT_EQ(counted.pauses, 500 / kLockPollMs) << "waited its time, then failed, nothing shown";

  reader->Close();
  EXPECT_FALSE(reader->IsOpen());
  other_reader.reset();  // lets go of its lock as it goes
  auto first_writer = Opened(OpenMapNamed("ALPHA", DatabaseAccess::Write, counted.Wait()));
  EXPECT_EQ(first_writer->Access(), DatabaseAccess::Write);
  EXPECT_EQ(OpenMapFile("ALPHA.DAT", DatabaseAccess::Read, counted.Wait(0)).Result,
            OpenResult::InUse);
  counted.pauses = 0;
  EXPECT_EQ(OpenMapFile("ALPHA.DAT", DatabaseAccess::Write, counted.Wait(300)).Result,
            OpenResult::InUse);
  EXPECT_EQ(counted.pauses, 300 / kLockPollMs) << "a second writer waits as a reader does";
  try {
    OpenMapDatabaseOrThrow(ChoiceOfPath("ALPHA.DAT"), DatabaseAccess::Write, counted.Wait(0));
    ADD_FAILURE() << "a second writer opened";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Report(), "Runtime error 33: Lock violation (ALPHA.DAT)");
  }
  first_writer->Close();
  EXPECT_TRUE(
      OpenMapDatabaseOrThrow(ChoiceOfPath("ALPHA.DAT"), DatabaseAccess::Write, counted.Wait(0))
          ->IsOpen());
}

TEST_F(MapDatabaseTest, ACatalogueInUseGivesUpAsADatabaseDoes) {
  CatalogueFile changing;
  ASSERT_TRUE(changing.Lock(LockKind::Exclusive));
  EXPECT_FALSE(ReadCatalogue(counted.Wait(300)).has_value());
  EXPECT_EQ(OpenMapNamed("ALPHA", DatabaseAccess::Read, counted.Wait(300)).Result,
            OpenResult::InUse);
  EXPECT_EQ(counted.pauses, 2 * 300 / kLockPollMs);
  changing.Close();
  EXPECT_EQ(OpenMapNamed("ALPHA", DatabaseAccess::Read, counted.Wait(300)).Result,
            OpenResult::Opened);
}

TEST_F(MapDatabaseTest, AllSectorsAreReadAtOnceInTheirOrder) {
  const auto db = Opened(OpenMapNamed("ALPHA", DatabaseAccess::Read, counted.Wait()));
  const std::vector<SectorView> all = db->ReadAll();
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kSectorCount));
  std::map<int, std::string> known;
  for (std::size_t at = 0; at < all.size(); ++at) {
    ASSERT_EQ(all[at].Sector, static_cast<int>(at + 1));
    if (all[at].State != KnownState::Unknown) known.emplace(all[at].Sector, all[at].PortName);
  }
  EXPECT_EQ(known, (std::map<int, std::string>{
                       {1, "Sol"}, {2, "Rylos"}, {3, "Beta"}, {17, "None"}, {4000, "Last"}}));
  for (int sector : {1, 3, 17, 1234, 4000})
    EXPECT_EQ(db->ReadSector(sector), all[static_cast<std::size_t>(sector - 1)]);
  for (int sector : {0, -1, 4001})
    EXPECT_THROW(db->ReadSector(sector), std::out_of_range) << sector;
}

TEST_F(MapDatabaseTest, TheStatisticsAreThoseTheProgramCompiles) {
  const auto db = Opened(OpenMapNamed("ALPHA", DatabaseAccess::Read, counted.Wait()));
  const MapStats stats = db->Stats();
  EXPECT_EQ(SummaryStatsOf(stats), (DatabaseStats{{1, 0, 1, 1}, 3, 4, 1}));
  EXPECT_EQ(stats.Sectors, kSectorCount);
  EXPECT_EQ(stats.Unknown(), kSectorCount - 5);

  RecordFile file(kSectorRecordSize);
  file.Open("ALPHA.DAT");
  DatabaseStats compiled;
  int blocks = 0;
  CompileStatsFrom(file, compiled, [&] { ++blocks; });
  EXPECT_EQ(compiled, SummaryStatsOf(stats));
  EXPECT_EQ(blocks, 50);
}

TEST_F(MapDatabaseTest, AShortFileIsReadPastItsEnd) {
  std::vector<std::uint8_t> bytes = test::DatabaseFileBytes(kSectors);
  bytes.resize(bytes.size() - 1);
  test::WriteBytes("ALPHA.DAT", bytes);
  const auto db = Opened(OpenMapNamed("ALPHA", DatabaseAccess::Read, counted.Wait()));
  int visited = 0;
  const std::function<void()> reads[] = {
      [&] { db->ReadAll(); },
      [&] { db->Stats(); },
      [&] { db->ReadKnownWarps(); },
      [&] { db->ForEachSector([&visited](const SectorView&) { ++visited; }); },
      [&] { db->ReadKnownWarpsVisiting([&visited](const SectorView&) { ++visited; }); },
      [&] { db->ReadKnownWarpsAndPorts(); }};
  for (const auto& read : reads) {
    try {
      read();
      ADD_FAILURE() << "a short file was read whole";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), kDiskReadError);
    }
  }
  EXPECT_EQ(visited, 0) << "a listing of a short file begins with its error";
  EXPECT_EQ(db->ReadSector(3999).State, KnownState::Unknown) << "whole records still read";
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
