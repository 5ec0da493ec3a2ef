// The statistics rule: what one record adds to the counters.
#include <gtest/gtest.h>

#include "database/database_stats.h"
#include "support/database_files.h"

namespace quarnel {
namespace {

using test::Complete;
using test::Seen;

TEST(CountRecordTest, WhatEachKindOfRecordCounts) {
  struct Case {
    const char* what;
    SectorRecord record;
    DatabaseStats expected;
  };
  SectorRecord corrupt_all_info = Complete(1, "Odd");
  corrupt_all_info.AllInfo = 2;
  SectorRecord spaces_only = Seen(3, "");
  const Case cases[] = {
      {"blank", BlankSectorRecord(), {}},
      {"seen with a port class counts only as seen", Seen(2, "Rylos"), {{0, 0, 0, 0}, 0, 0, 1}},
      {"seen without a port", Seen(4, "None"), {{0, 0, 0, 0}, 0, 0, 1}},
      {"complete without a port counts only as complete",
       Complete(4, "None"),
       {{0, 0, 0, 0}, 0, 1, 0}},
      {"complete class 0", Complete(0, "Sol"), {{1, 0, 0, 0}, 1, 1, 0}},
      {"complete class 1", Complete(1, "Rylos"), {{0, 1, 0, 0}, 1, 1, 0}},
      {"complete class 2", Complete(2, "Alpha"), {{0, 0, 1, 0}, 1, 1, 0}},
      {"complete class 3", Complete(3, "Beta"), {{0, 0, 0, 1}, 1, 1, 0}},
      {"complete with a blank name", Complete(2, ""), {{0, 0, 1, 0}, 1, 1, 0}},
      {"a name of spaces is blank", spaces_only, {}},
      {"AllInfo other than 1 is complete but counts no port",
       corrupt_all_info,
       {{0, 0, 0, 0}, 0, 1, 0}},
      {"a class byte out of range counts no port", Complete(200, "X"), {{0, 0, 0, 0}, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    DatabaseStats stats;
    CountRecord(stats, c.record);
    EXPECT_EQ(stats, c.expected) << c.what;
  }
}

TEST(CountRecordTest, AddsToWhatIsCounted) {
  DatabaseStats stats;
  stats.SectorsWithAllInfo = 7;
  stats.PortsOfClass[3] = 32767;  // past the 16-bit range of the stored counts
  CountRecord(stats, Complete(3, "Beta"));
  EXPECT_EQ(stats.SectorsWithAllInfo, 8);
  EXPECT_EQ(stats.PortsOfClass[3], 32768);
}

}  // namespace
}  // namespace quarnel
