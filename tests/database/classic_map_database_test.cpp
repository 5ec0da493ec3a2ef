// The classic file behind the map database interface: what each record's bytes read as,
// the known warps, the statistics, and sectors written back in place.
#include "database/classic_map_database.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/database_stats.h"
#include "platform/runtime_error.h"
#include "support/database_files.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

const LockWait kNoWait{[](int) {}, 0};

// A record's 32 bytes laid out by hand: the class byte, the name's length byte and its 15
// characters (as given, not padded), AllInfo, and the seven warps little-endian.
SectorBytes RecordBytes(std::uint8_t port_class, std::uint8_t name_length, const char* chars,
                        std::uint8_t all_info, std::vector<std::int16_t> warps = {}) {
  SectorBytes bytes{};
  bytes[0] = port_class;
  bytes[1] = name_length;
  if (std::strlen(chars) != 15) throw std::invalid_argument("15 characters, please");
  std::memcpy(bytes.data() + 2, chars, 15);
  bytes[17] = all_info;
  for (std::size_t k = 0; k < warps.size(); ++k) {
    const auto bits = static_cast<std::uint16_t>(warps[k]);
    bytes[18 + 2 * k] = static_cast<std::uint8_t>(bits & 0xFF);
    bytes[19 + 2 * k] = static_cast<std::uint8_t>(bits >> 8);
  }
  return bytes;
}

SectorView View(int sector, KnownState state, std::optional<int> port_class, std::string name,
                std::vector<int> warps = {}) {
  return {sector, state, port_class, std::move(name), std::move(warps), std::nullopt};
}

// A file blank but for the records given, by sector number.
std::vector<std::uint8_t> FileBytes(const std::map<int, SectorBytes>& records) {
  std::vector<std::uint8_t> bytes = test::DatabaseFileBytes();
  for (const auto& [sector, record] : records)
    std::copy(record.begin(), record.end(),
              bytes.begin() + static_cast<long>(kSectorRecordSize) * (sector - 1));
  return bytes;
}

std::unique_ptr<MapDatabase> Open(DatabaseAccess access) {
  OpenedMap opened = OpenMapFile("MAP.DAT", access, kNoWait);
  if (opened.Result != OpenResult::Opened) throw std::runtime_error("MAP.DAT did not open");
  return std::move(opened.Database);
}

struct ViewCase {
  const char* what;
  SectorBytes bytes;
  SectorView view;
};

const std::vector<ViewCase>& ViewCases() {
  static const std::vector<ViewCase> cases = {
      {"a blank record", RecordBytes(4, 15, "               ", 0),
       View(1, KnownState::Unknown, std::nullopt, "")},
      {"a port seen without its warps", RecordBytes(2, 15, "Beta           ", 0),
       View(2, KnownState::Seen, 2, "Beta")},
      {"complete, its warps in slot order, none below 1",
       RecordBytes(0, 15, "Sol            ", 1, {7, 0, 3999, -5, 4001, 7, 12}),
       View(3, KnownState::Complete, 0, "Sol", {7, 3999, 4001, 7, 12})},
      {"no port", RecordBytes(4, 15, "None           ", 1, {5}),
       View(4, KnownState::Complete, std::nullopt, "None", {5})},
      {"a class byte above 4 is no port", RecordBytes(7, 15, "Odd            ", 1, {1}),
       View(5, KnownState::Complete, std::nullopt, "Odd", {1})},
      {"AllInfo above 1 is complete", RecordBytes(1, 15, "Two            ", 2),
       View(6, KnownState::Complete, 1, "Two")},
      {"a name ends at its length", RecordBytes(3, 3, "FedXXXXXXXXXXXX", 0),
       View(7, KnownState::Seen, 3, "Fed")},
      {"a length above 15 is 15", RecordBytes(1, 200, "Fifteen letters", 0),
       View(8, KnownState::Seen, 1, "Fifteen letters")},
      {"a class without a name is unknown", RecordBytes(1, 15, "               ", 0),
       View(9, KnownState::Unknown, 1, "")},
      {"the last sector", RecordBytes(3, 4, "Last           ", 1, {3999}),
       View(4000, KnownState::Complete, 3, "Last", {3999})},
  };
  return cases;
}

struct ClassicMapTest : ::testing::Test {
  test::ScratchWorkDir dir;
  std::map<int, SectorBytes> records;

  ClassicMapTest() {
    for (const ViewCase& c : ViewCases()) records[c.view.Sector] = c.bytes;
    test::WriteBytes("MAP.DAT", FileBytes(records));
  }
};

TEST_F(ClassicMapTest, EachRecordReadsAsItsView) {
  const auto db = Open(DatabaseAccess::Read);
  const std::vector<SectorView> all = db->ReadAll();
  for (const ViewCase& c : ViewCases()) {
    EXPECT_EQ(db->ReadSector(c.view.Sector), c.view) << c.what;
    EXPECT_EQ(all[static_cast<std::size_t>(c.view.Sector - 1)], c.view) << c.what;
  }
  EXPECT_TRUE(all[2].HasPort());
  EXPECT_FALSE(all[3].HasPort()) << "None";
  EXPECT_FALSE(all[8].HasPort()) << "a class without a name";
  EXPECT_EQ(db->ReadSector(10), View(10, KnownState::Unknown, std::nullopt, ""));
  // A listing fills one view again for each sector: nothing of the sector before (its
  // class, its name, its warps) may show through.
  std::vector<SectorView> visited;
  db->ForEachSector([&visited](const SectorView& sector) { visited.push_back(sector); });
  EXPECT_EQ(visited, all);
}

TEST_F(ClassicMapTest, TheKnownWarpsAreThoseOfCompleteSectors) {
  const KnownWarps known = Open(DatabaseAccess::Read)->ReadKnownWarps();
  ASSERT_EQ(known.SectorCount(), kSectorCount);
  for (const ViewCase& c : ViewCases()) {
    EXPECT_EQ(known.States[static_cast<std::size_t>(c.view.Sector - 1)], c.view.State) << c.what;
    const auto warps = known.WarpsOf(c.view.Sector);
    const std::vector<int> expected =
        c.view.State == KnownState::Complete ? c.view.Warps : std::vector<int>{};
    EXPECT_EQ(std::vector<int>(warps.begin(), warps.end()), expected) << c.what;
  }
  EXPECT_TRUE(known.PlotOnly.empty());
  EXPECT_THROW(known.WarpsOf(0), std::out_of_range);
  EXPECT_THROW(known.WarpsOf(kSectorCount + 1), std::out_of_range);
}

TEST_F(ClassicMapTest, OneReadGivesTheKnownWarpsAndTheSectorsOfTwo) {
  const auto db = Open(DatabaseAccess::Read);
  std::vector<SectorView> visited;
  const KnownWarps known = db->ReadKnownWarpsVisiting(
      [&visited](const SectorView& sector) { visited.push_back(sector); });
  EXPECT_EQ(known, db->ReadKnownWarps());
  EXPECT_EQ(visited, db->ReadAll());
}

// The ports read beside the warps are what the views tell of them: a class without a
// name, "None" and a class byte above 3 are no port.
TEST_F(ClassicMapTest, OneReadGivesTheKnownWarpsAndThePortsOfTheViews) {
  const auto db = Open(DatabaseAccess::Read);
  const MapDatabase::WarpsAndPorts read = db->ReadKnownWarpsAndPorts();
  EXPECT_EQ(read.Known, db->ReadKnownWarps());
  const std::vector<SectorView> all = db->ReadAll();
  ASSERT_EQ(read.Ports.size(), all.size());
  for (std::size_t k = 0; k < all.size(); ++k)
    EXPECT_EQ(read.Ports[k], PortOfView(all[k], false)) << "sector " << k + 1;
  EXPECT_EQ(read.Ports[2].Class, all[2].PortClass);
  EXPECT_EQ(read.Ports[3].Class, std::nullopt) << "None";
  EXPECT_EQ(read.Ports[8].Class, std::nullopt) << "a class without a name";
}

TEST_F(ClassicMapTest, TheStatisticsAreStatsOfTheRecords) {
  const auto db = Open(DatabaseAccess::Read);
  std::vector<SectorRecord> decoded;
  const std::vector<std::uint8_t> bytes = test::ReadBytes("MAP.DAT");
  for (std::size_t at = 0; at < bytes.size(); at += kSectorRecordSize)
    decoded.push_back(DecodeSectorRecord(
        std::span<const std::uint8_t, kSectorRecordSize>(bytes.data() + at, kSectorRecordSize)));
  const MapStats stats = db->Stats();
  // Class 1 with AllInfo 2 is complete but its port is not counted: the program counts
  // ports only where AllInfo is 1.
  EXPECT_EQ(SummaryStatsOf(stats), StatsOf(decoded));
  EXPECT_EQ(SummaryStatsOf(stats), (DatabaseStats{{1, 0, 0, 1}, 2, 5, 3}));
  EXPECT_EQ(stats.Sectors, kSectorCount);
  EXPECT_EQ(stats.Unknown(), kSectorCount - 8);
  for (int c = 4; c < kPortClasses; ++c)
    EXPECT_EQ(stats.PortsOfClass[static_cast<std::size_t>(c)], 0);
}

TEST_F(ClassicMapTest, ChangedSectorsAreWrittenInPlaceAndNothingElse) {
  const auto db = Open(DatabaseAccess::Write);
  // As an import of warps: two sectors become complete with their ports kept, one seen
  // sector is given its new port, and two views equal to what is stored change nothing.
  SectorView beta = db->ReadSector(2);
  beta.State = KnownState::Complete;
  beta.Warps = {1, 3, 4000};
  SectorView fed = db->ReadSector(7);  // its name's bytes hold more than the name
  fed.State = KnownState::Complete;
  fed.Warps = {8};
  SectorView renamed = db->ReadSector(8);
  renamed.PortName = "Rylos";
  renamed.PortClass = 0;
  const SectorView same[] = {db->ReadSector(3), db->ReadSector(9)};
  const std::vector<SectorView> writes = {beta, same[0], fed, renamed, same[1]};
  EXPECT_EQ(db->WriteSectors(writes), 3);
  db->Close();

  std::map<int, SectorBytes> expected = records;
  expected[2] = RecordBytes(2, 15, "Beta           ", 1, {1, 3, 4000});
  expected[7] = RecordBytes(3, 3, "FedXXXXXXXXXXXX", 1, {8});
  expected[8] = RecordBytes(0, 15, "Rylos          ", 0);  // stored as the program stores names
  const std::vector<std::uint8_t> bytes = test::ReadBytes("MAP.DAT");
  const std::vector<std::uint8_t> wanted = FileBytes(expected);
  ASSERT_EQ(bytes.size(), wanted.size());
  for (std::size_t at = 0; at < bytes.size(); ++at)
    ASSERT_EQ(int{bytes[at]}, int{wanted[at]})
        << "sector " << at / kSectorRecordSize + 1 << ", byte " << at % kSectorRecordSize;

  const auto reader = Open(DatabaseAccess::Read);
  EXPECT_EQ(reader->ReadSector(2), beta);
  EXPECT_EQ(reader->ReadSector(7), fed);
  EXPECT_EQ(reader->ReadSector(8), renamed);
}

TEST_F(ClassicMapTest, AViewTheFileCannotHoldWritesNothing) {
  const auto db = Open(DatabaseAccess::Write);
  SectorView good = db->ReadSector(2);
  good.State = KnownState::Complete;
  good.Warps = {1};
  const auto changed = [&](auto change) {
    SectorView view = db->ReadSector(10);
    view.State = KnownState::Seen;
    view.PortName = "Port";
    change(view);
    return view;
  };
  const struct {
    const char* what;
    SectorView view;
  } cases[] = {
      {"class 4", changed([](SectorView& v) { v.PortClass = 4; })},
      {"class 9", changed([](SectorView& v) { v.PortClass = 9; })},
      {"a name of 16", changed([](SectorView& v) { v.PortName = "Sixteen letters!"; })},
      {"eight warps", changed([](SectorView& v) { v.Warps = {1, 2, 3, 4, 5, 6, 7, 8}; })},
      {"a warp past 4000", changed([](SectorView& v) { v.Warps = {4001}; })},
      {"a warp 0", changed([](SectorView& v) { v.Warps = {0}; })},
      {"seen without a name", changed([](SectorView& v) { v.PortName.clear(); })},
      {"unknown with a name", changed([](SectorView& v) { v.State = KnownState::Unknown; })},
      {"the later game's facts", changed([](SectorView& v) { v.Later = LaterSectorFacts{}; })},
      {"sector 0", changed([](SectorView& v) { v.Sector = 0; })},
      {"sector 4001", changed([](SectorView& v) { v.Sector = 4001; })},
      {"a sector twice", good},
  };
  for (const auto& c : cases) {
    const std::vector<SectorView> writes = {good, c.view};
    EXPECT_ANY_THROW(db->WriteSectors(writes)) << c.what;
    EXPECT_EQ(test::ReadBytes("MAP.DAT"), FileBytes(records)) << c.what;
  }
  EXPECT_THROW(
      db->WriteSectors(std::vector<SectorView>{changed([](SectorView& v) { v.PortClass = 9; })}),
      std::invalid_argument);
  EXPECT_THROW(
      db->WriteSectors(std::vector<SectorView>{changed([](SectorView& v) { v.Sector = 4001; })}),
      std::out_of_range);

  db->Close();
  const auto reader = Open(DatabaseAccess::Read);
  EXPECT_THROW(reader->WriteSectors(std::vector<SectorView>{good}), std::logic_error);
}

// Whatever bytes a record holds, its own view written back over it changes none of them,
// and a changed view reads back as written.
TEST(RecordOfViewTest, AViewWrittenBackOverItsRecordKeepsEveryByte) {
  std::mt19937 random(21);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 20000; ++round) {
    SectorBytes stored{};
    for (std::uint8_t& b : stored) b = static_cast<std::uint8_t>(byte(random));
    // Now and then the small values that mean something, so every state turns up.
    if (round % 2 == 0) stored[0] = static_cast<std::uint8_t>(round % 6);
    if (round % 3 == 0) stored[17] = static_cast<std::uint8_t>(round % 5 == 0);
    if (round % 7 == 0) std::fill(stored.begin() + 2, stored.begin() + 17, ' ');
    const SectorRecord record = DecodeSectorRecord(stored);
    SectorView view = ViewOfRecord(5, record);
    ASSERT_EQ(ReencodeSectorRecord(stored, RecordOfView(view, record)), stored) << round;

    view.State = KnownState::Complete;
    view.Warps = {static_cast<int>(round % 4000 + 1)};
    EXPECT_EQ(ViewOfRecord(5, RecordOfView(view, record)), view) << round;
  }
}

TEST(KnownWarpsOfTest, PlottedWarpsCountForAnySectorAndAreMarked) {
  LaterSectorFacts plotted;
  plotted.PlottedWarps = {9, 2};
  std::vector<SectorView> views = {
      View(1, KnownState::Complete, std::nullopt, "", {2, 3}),
      View(2, KnownState::Seen, 1, "Port", {4}),  // a display's warps count only when complete
      View(3, KnownState::Unknown, std::nullopt, ""),
  };
  views[0].Later = plotted;  // 2 the display gave too; 9 only a plot
  views[2].Later = plotted;
  const KnownWarps known = KnownWarpsOf(views);
  ASSERT_EQ(known.SectorCount(), 3);
  EXPECT_EQ(known.States,
            (std::vector<KnownState>{KnownState::Complete, KnownState::Seen, KnownState::Unknown}));
  EXPECT_EQ(known.Warps, (std::vector<std::int32_t>{2, 3, 9, 9, 2}));
  EXPECT_EQ(known.Start, (std::vector<std::int32_t>{0, 3, 3, 5}));
  EXPECT_EQ(known.PlotOnly, (std::vector<std::uint8_t>{0, 0, 1, 1, 1}));
  EXPECT_TRUE(known.WarpsOf(2).empty());
  EXPECT_FALSE(known.IsPlotOnly(0));
  EXPECT_TRUE(known.IsPlotOnly(4));

  views[0].Later.reset();
  views[2].Later.reset();
  EXPECT_TRUE(KnownWarpsOf(views).PlotOnly.empty()) << "no plot, no marks";
}

TEST(KnownStateNameTest, OneWordForEachState) {
  EXPECT_EQ(KnownStateName(KnownState::Unknown), "unknown");
  EXPECT_EQ(KnownStateName(KnownState::Seen), "seen");
  EXPECT_EQ(KnownStateName(KnownState::Complete), "complete");
}

}  // namespace
}  // namespace quarnel
