// The join without a screen: its rule record by record, the copy into the destination file
// with one progress call per block, the recount, and files too short to join.
#include "database/join.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/runtime_error.h"
#include "support/database_files.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

using test::Complete;
using test::ReadBytes;
using test::Seen;

TEST(JoinRuleTest, OnlyACompleteSourceWithAPortNameReplacesAnIncompleteDestination) {
  SectorRecord marked_two = Complete(1, "Two");
  marked_two.AllInfo = 2;  // complete, but not as the program marks it
  const struct {
    const char* what;
    SectorRecord source, destination;
    bool holds;
  } cases[] = {
      {"into a blank record", Complete(2, "Port"), BlankSectorRecord(), true},
      {"into a seen record", Complete(2, "Port"), Seen(1, "Other"), true},
      {"a port of None", Complete(4, "None"), BlankSectorRecord(), true},
      {"into a complete record", Complete(2, "Port"), Complete(3, "Mine"), false},
      {"into a record marked 2", Complete(2, "Port"), marked_two, false},
      {"from a record marked 2", marked_two, BlankSectorRecord(), false},
      {"from a seen record", Seen(2, "Port"), BlankSectorRecord(), false},
      {"from a complete record without a name", Complete(2, ""), BlankSectorRecord(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinRuleHolds(c.source, c.destination), c.holds) << c.what;
}

struct JoinFilesTest : ::testing::Test {
  test::ScratchWorkDir dir;
  RecordFile source{kSectorRecordSize};
  RecordFile destination{kSectorRecordSize};

  void Open() {
    source.Open("FROM.DAT");
    destination.Open("INTO.DAT");
  }
};

TEST_F(JoinFilesTest, CopiesWhatTheRuleLetsInAndRecounts) {
  test::WriteDatabase("FROM.DAT", {{1, Complete(2, "First")},
                                   {10, Complete(1, "Known There")},
                                   {20, Complete(3, "Not Copied")},
                                   {30, Seen(0, "Only Seen")},
                                   {4000, Complete(4, "None")}});
  test::WriteDatabase("INTO.DAT", {{10, Seen(1, "Seen Here")}, {20, Complete(0, "Mine")}});
  const std::vector<std::uint8_t> from = ReadBytes("FROM.DAT");
  Open();
  DatabaseStats stats;
  stats.SectorsWithAllInfo = 999;  // counted afresh
  int blocks = 0;
  JoinDatabases(source, destination, stats, [&] { ++blocks; });
  source.Close();
  destination.Close();

  EXPECT_EQ(blocks, 50);
  EXPECT_EQ(ReadBytes("FROM.DAT"), from) << "the source is only read";
  EXPECT_EQ(ReadBytes("INTO.DAT"), test::DatabaseFileBytes({{1, Complete(2, "First")},
                                                            {10, Complete(1, "Known There")},
                                                            {20, Complete(0, "Mine")},
                                                            {4000, Complete(4, "None")}}));
  EXPECT_EQ(stats, (DatabaseStats{{1, 1, 1, 0}, 3, 4, 0}));
}

TEST_F(JoinFilesTest, AShortFileEndsTheJoinBeforeAnythingIsWritten) {
  for (const char* short_one : {"FROM.DAT", "INTO.DAT"}) {
    test::WriteDatabase("FROM.DAT", {{5, Complete(1, "Five")}});
    test::WriteDatabase("INTO.DAT");
    std::vector<std::uint8_t> bytes = ReadBytes(short_one);
    bytes.resize(bytes.size() - kSectorRecordSize);
    test::WriteBytes(short_one, bytes);
    const std::vector<std::uint8_t> into = ReadBytes("INTO.DAT");
    Open();
    DatabaseStats stats;
    int blocks = 0;
    try {
      JoinDatabases(source, destination, stats, [&] { ++blocks; });
      ADD_FAILURE() << short_one << " was joined";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), kDiskReadError) << short_one;
    }
    source.Close();
    destination.Close();
    EXPECT_EQ(ReadBytes("INTO.DAT"), into) << short_one;
    EXPECT_EQ(blocks, 0) << short_one;
  }
}

}  // namespace
}  // namespace quarnel
