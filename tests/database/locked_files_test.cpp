// The program's files under their locks without a screen: the shape of a catalogue's
// slots, and opening a database or the catalogue the way a command-line tool does, with
// a wait that ends in a plain failure.
#include "database/locked_files.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime_error.h"
#include "support/database_files.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

using test::Entry;

CatalogueSlots SlotsInUse(const std::vector<int>& used) {
  CatalogueSlots slots;
  for (int slot : used) slots[static_cast<std::size_t>(slot)] = Entry("DB", "Game");
  return slots;
}

TEST(LockedFilesTest, TheShapeOfTheSlotsInUse) {
  const struct {
    std::vector<int> used;
    CatalogueShape shape;
    int first_free;
  } cases[] = {
      {{}, CatalogueShape::Empty, 0},
      {{0}, CatalogueShape::Filled, 1},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, CatalogueShape::Filled, -1},
      {{1}, CatalogueShape::Gap, 0},
      {{0, 1, 3}, CatalogueShape::Gap, 2},
      {{9}, CatalogueShape::Gap, 0},
  };
  for (const auto& c : cases) {
    const CatalogueSlots slots = SlotsInUse(c.used);
    EXPECT_EQ(ShapeOf(slots), c.shape) << c.used.size();
    EXPECT_EQ(FirstFreeSlot(slots), c.first_free) << c.used.size();
  }
}

TEST(LockedFilesTest, ADatabaseOpensForReadingBesideReadersAndForWritingAlone) {
  test::ScratchWorkDir dir;
  test::WriteDatabase("ALPHA.DAT");
  int pauses = 0;
  const LockPause count = [&](int) { ++pauses; };

  RecordFile reader(kSectorRecordSize), other_reader(kSectorRecordSize), writer(kSectorRecordSize);
  ASSERT_TRUE(OpenDatabaseFile(reader, "ALPHA.DAT", DatabaseAccess::Read, count));
  ASSERT_TRUE(OpenDatabaseFile(other_reader, "ALPHA.DAT", DatabaseAccess::Read, count));
  EXPECT_EQ(pauses, 0);
  EXPECT_FALSE(OpenDatabaseFile(writer, "ALPHA.DAT", DatabaseAccess::Write, count, 500));
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(pauses, 500 / kLockPollMs) << "waited, then failed without a notice";

  reader.Close();
  other_reader.Close();
  ASSERT_TRUE(OpenDatabaseFile(writer, "ALPHA.DAT", DatabaseAccess::Write, count));
  EXPECT_FALSE(OpenDatabaseFile(reader, "ALPHA.DAT", DatabaseAccess::Read, count, 0));

  try {
    OpenDatabaseFile(reader, "MISSING.DAT", DatabaseAccess::Read, count);
    ADD_FAILURE() << "a missing file opened";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
}

TEST(LockedFilesTest, TheCatalogueIsCreatedOnceAndLockedForOneOperation) {
  test::ScratchWorkDir dir;
  ASSERT_TRUE(CreateCatalogueFile());
  EXPECT_EQ(test::ReadBytes(kCatalogueFileName).size(), 500u);
  EXPECT_FALSE(CreateCatalogueFile()) << "an existing catalogue is never replaced";

  CatalogueFile changing;
  ASSERT_TRUE(changing.Lock(LockKind::Exclusive));
  changing.Write(0, Entry("ALPHA", "Test"));
  CatalogueFile reading;
  EXPECT_FALSE(reading.Lock(
      LockKind::Shared, [](int) {}, 0));
  changing.Close();
  ASSERT_TRUE(reading.Lock(LockKind::Shared));
  EXPECT_EQ(ShapeOf(reading.ReadAll()), CatalogueShape::Filled);
  EXPECT_EQ(reading.Read(0), Entry("ALPHA", "Test"));
}

}  // namespace
}  // namespace quarnel
