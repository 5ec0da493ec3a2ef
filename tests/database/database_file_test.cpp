// A database file as a whole without a screen: written blank, compiled record by record,
// read at once, and required whole; with one progress call per block of 80 records.
#include "database/database_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime_error.h"
#include "support/database_files.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

using test::Complete;
using test::ReadBytes;
using test::Seen;

TEST(DatabaseFileTest, ABlankDatabaseIsWrittenWholeAndNeverOverAnother) {
  test::ScratchWorkDir dir;
  int blocks = 0;
  ASSERT_TRUE(WriteBlankDatabase("NEW.DAT", [&] { ++blocks; }));
  EXPECT_EQ(blocks, 50);
  EXPECT_EQ(ReadBytes("NEW.DAT"), test::DatabaseFileBytes());
  EXPECT_EQ(test::DirectoryNames(), std::vector<std::string>{"NEW.DAT"});

  test::WriteDatabase("OLD.DAT", {{7, Complete(1, "Kept")}});
  const std::vector<std::uint8_t> old = ReadBytes("OLD.DAT");
  EXPECT_FALSE(WriteBlankDatabase("OLD.DAT"));
  EXPECT_EQ(ReadBytes("OLD.DAT"), old);
}

TEST(DatabaseFileTest, CompilingReadsEveryRecordInOrderAndAddsItsCounts) {
  test::ScratchWorkDir dir;
  test::WriteDatabase(
      "DB.DAT", {{1, Complete(0, "Sol")}, {80, Seen(2, "Rylos")}, {4000, Complete(3, "Last")}});
  RecordFile file(kSectorRecordSize);
  file.Open("DB.DAT");
  DatabaseStats stats;
  stats.SectorsWithNotAllInfo = 5;
  std::vector<long> positions;  // where the file stood at each block
  CompileStatsFrom(file, stats, [&] { positions.push_back(file.Position()); });
  EXPECT_EQ(stats, (DatabaseStats{{1, 0, 0, 1}, 2, 2, 6}));
  EXPECT_EQ(file.Position(), kSectorCount);
  ASSERT_EQ(positions.size(), 50u);
  EXPECT_EQ(positions.front(), 79) << "the block comes before record 80 is read";
  EXPECT_EQ(positions.back(), 3999);

  EXPECT_EQ(ReadAllSectors(file), [] {
    std::vector<SectorRecord> records(kSectorCount);
    records[0] = Complete(0, "Sol");
    records[79] = Seen(2, "Rylos");
    records[3999] = Complete(3, "Last");
    return records;
  }());
}

TEST(DatabaseFileTest, AShortFileIsNoWholeDatabase) {
  test::ScratchWorkDir dir;
  std::vector<std::uint8_t> bytes = test::DatabaseFileBytes();
  bytes.pop_back();
  test::WriteBytes("SHORT.DAT", bytes);
  RecordFile file(kSectorRecordSize);
  file.Open("SHORT.DAT");
  for (const auto& attempt : std::vector<std::function<void()>>{[&] { RequireWholeDatabase(file); },
                                                                [&] { ReadAllSectors(file); },
                                                                [&] {
                                                                  DatabaseStats stats;
                                                                  file.Seek(0);
                                                                  CompileStatsFrom(file, stats);
                                                                }}) {
    try {
      attempt();
      ADD_FAILURE() << "a short file passed";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), kDiskReadError);
    }
  }
  test::WriteDatabase("WHOLE.DAT");
  RecordFile whole(kSectorRecordSize);
  whole.Open("WHOLE.DAT");
  EXPECT_NO_THROW(RequireWholeDatabase(whole));
}

}  // namespace
}  // namespace quarnel
