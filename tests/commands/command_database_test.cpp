// Which database --db names, and reading the catalogue and the database files.
#include "commands/command_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_line.h"
#include "platform/runtime_error.h"
#include "support/database_files.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

using test::Entry;

std::vector<CatalogueDatabase> Catalogue(const std::vector<std::string>& names) {
  std::vector<CatalogueDatabase> catalogue;
  for (const std::string& name : names)
    catalogue.push_back({static_cast<int>(catalogue.size()), Entry(name, "Test")});
  return catalogue;
}

struct ChoiceCase {
  const char* what;
  std::optional<std::string> db;
  std::vector<std::string> catalogue;
  bool usage_error;
  std::string answer;  // the file chosen, or the usage error's message
};

const ChoiceCase kChoiceCases[] = {
    {"the only database", std::nullopt, {"ALPHA"}, false, "ALPHA.DAT"},
    {"a name in capitals", "BETA", {"ALPHA", "BETA"}, false, "BETA.DAT"},
    {"a name typed in small letters", "beta", {"ALPHA", "BETA"}, false, "BETA.DAT"},
    {"trailing spaces are no part of a name", "beta  ", {"ALPHA", "BETA   "}, false, "BETA.DAT"},
    {"a path with a /", "games/alpha", {"ALPHA"}, false, "games/alpha"},
    {"a file ending in .DAT", "OLD.DAT", {"ALPHA"}, false, "OLD.DAT"},
    {"in any case", "old.Dat", {}, false, "old.Dat"},
    {"several without --db",
     std::nullopt,
     {"ALPHA", "BETA"},
     true,
     "several databases in the catalogue (ALPHA, BETA); choose one with --db NAME"},
    {"an unknown name",
     "GAMMA",
     {"ALPHA", "BETA"},
     true,
     "no database 'GAMMA' in the catalogue (ALPHA, BETA)"},
    {"a name that is a prefix",
     "ALP",
     {"ALPHA"},
     true,
     "no database 'ALP' in the catalogue (ALPHA)"},
    {"an empty catalogue",
     std::nullopt,
     {},
     true,
     "the catalogue MapRef.Dat names no database; name a database file with --db"},
};

TEST(ChooseDatabaseFileTest, Cases) {
  for (const ChoiceCase& c : kChoiceCases) {
    try {
      EXPECT_EQ(ChooseDatabaseFile(c.db, Catalogue(c.catalogue)), c.answer) << c.what;
      EXPECT_FALSE(c.usage_error) << c.what << ": no usage error";
    } catch (const UsageError& e) {
      EXPECT_TRUE(c.usage_error) << c.what << ": " << e.what();
      EXPECT_EQ(std::string(e.what()), c.answer) << c.what;
    }
  }
}

TEST(ReadCatalogueDatabasesTest, TheSlotsInUseUpToTheFirstFreeOne) {
  test::ScratchWorkDir dir;
  std::vector<MapRefEntry> entries = {Entry("ALPHA", "One", {1, 2, 3, 4}), Entry("BETA", "Two"),
                                      MapRefEntry{}, Entry("LOST", "After a free slot")};
  test::WriteCatalogue(entries);
  const std::vector<CatalogueDatabase> catalogue = ReadCatalogueDatabases();
  ASSERT_EQ(catalogue.size(), 2u);
  EXPECT_EQ(catalogue[0].Slot, 0);
  EXPECT_EQ(catalogue[0].Entry, entries[0]);
  EXPECT_EQ(catalogue[1].Slot, 1);
  EXPECT_EQ(catalogue[1].Entry, entries[1]);
}

TEST(ReadCatalogueDatabasesTest, AMissingCatalogueIsAUsageErrorAShortOneARuntimeError) {
  test::ScratchWorkDir dir;
  EXPECT_THROW(ReadCatalogueDatabases(), UsageError);
  test::WriteBytes(kCatalogueFileName, std::vector<std::uint8_t>(499));
  try {
    ReadCatalogueDatabases();
    ADD_FAILURE() << "a catalogue of 499 bytes was read";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kDiskReadError);
    EXPECT_EQ(e.file(), kCatalogueFileName);
  }
}

TEST(ReadSectorTableTest, TheRecordsInOrderAndAShortFileIsError100) {
  test::ScratchWorkDir dir;
  test::WriteDatabase("ALPHA.DAT", {{1, test::Complete(2, "Sol")}, {4000, test::Seen(1, "End")}});
  const SectorTable table = ReadSectorTable("ALPHA.DAT");
  ASSERT_EQ(table.size(), static_cast<std::size_t>(kSectorCount));
  EXPECT_EQ(table.front(), test::Complete(2, "Sol"));
  EXPECT_EQ(table.back(), test::Seen(1, "End"));
  EXPECT_EQ(table[1], BlankSectorRecord());

  std::vector<std::uint8_t> bytes = test::ReadBytes("ALPHA.DAT");
  bytes.pop_back();
  test::WriteBytes("SHORT.DAT", bytes);
  try {
    ReadSectorTable("SHORT.DAT");
    ADD_FAILURE() << "a database one byte short was read";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kDiskReadError);
    EXPECT_EQ(e.file(), "SHORT.DAT");
  }
}

// Another program's lock is waited for, then answered with error 33: a reader waits for a
// writer, a writer for a reader, and readers share.
TEST(OpenCommandFileTest, ALockHeldElsewhereIsError33AfterTheWait) {
  test::ScratchWorkDir dir;
  test::WriteDatabase("ALPHA.DAT", {});
  const struct {
    LockKind held;
    FileUse use;
    bool opens;
  } cases[] = {
      {LockKind::Exclusive, FileUse::Read, false},
      {LockKind::Shared, FileUse::Write, false},
      {LockKind::Shared, FileUse::Read, true},
  };
  for (const auto& c : cases) {
    RecordFile other(kSectorRecordSize);
    other.Open("ALPHA.DAT");
    ASSERT_TRUE(other.TryLock(c.held));
    RecordFile file(kSectorRecordSize);
    try {
      OpenCommandFile(file, "ALPHA.DAT", c.use, 0);
      EXPECT_TRUE(c.opens);
      EXPECT_TRUE(file.IsOpen());
    } catch (const RuntimeError& e) {
      EXPECT_FALSE(c.opens);
      EXPECT_EQ(e.Report(), "Runtime error 33: Lock violation (ALPHA.DAT)");
      EXPECT_FALSE(file.IsOpen());
    }
  }
}

}  // namespace
}  // namespace quarnel
