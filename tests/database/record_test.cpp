// The byte layouts of a sector record and a catalogue slot.
#include <gtest/gtest.h>

#include <vector>

#include "database/map_ref_entry.h"
#include "database/sector_record.h"
#include "platform/runtime_error.h"

namespace quarnel {
namespace {

std::vector<std::uint8_t> Bytes(const SectorBytes& b) {
  return {b.begin(), b.end()};
}
std::vector<std::uint8_t> Bytes(const MapRefBytes& b) {
  return {b.begin(), b.end()};
}

TEST(SectorRecordTest, BlankRecordBytes) {
  std::vector<std::uint8_t> expected = {0x04, 0x0F};
  expected.insert(expected.end(), 15, 0x20);
  expected.insert(expected.end(), 15, 0x00);  // AllInfo and the seven warps
  EXPECT_EQ(Bytes(EncodeSectorRecord(BlankSectorRecord())), expected);
}

TEST(SectorRecordTest, EncodesFieldsLittleEndianAndDecodesThemBack) {
  SectorRecord r;
  r.PortClass = 2;
  r.PortName = "Rylos";
  r.AllInfo = 1;
  r.Warps = {4000, 1, 258, -1, 0, 0, 0};
  const SectorBytes b = EncodeSectorRecord(r);

  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 5);
  EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 7), "Rylos");
  EXPECT_EQ(std::string(b.begin() + 7, b.begin() + 17), std::string(10, ' '));
  EXPECT_EQ(b[17], 1);
  const std::vector<std::uint8_t> warps(b.begin() + 18, b.end());
  EXPECT_EQ(warps, (std::vector<std::uint8_t>{0xA0, 0x0F, 0x01, 0x00, 0x02, 0x01, 0xFF, 0xFF, 0, 0,
                                              0, 0, 0, 0}));
  EXPECT_EQ(DecodeSectorRecord(b), r);
}

TEST(SectorRecordTest, StoredRecordRoundTripsByteForByte) {
  SectorBytes stored{};
  const std::vector<std::uint8_t> raw = {
      3,   15, 'S',  't',  'a',  'r',  'g',  'a',  't', 'e', ' ', 'X', ' ', ' ', ' ', ' ',
      ' ', 1,  0x10, 0x00, 0x9F, 0x0F, 0x00, 0x80, 0,   0,   0,   0,   0,   0,   0,   0};
  std::copy(raw.begin(), raw.end(), stored.begin());
  const SectorRecord r = DecodeSectorRecord(stored);
  EXPECT_EQ(r.PortName, "Stargate X     ");
  EXPECT_EQ(r.Warps[0], 16);
  EXPECT_EQ(r.Warps[1], 3999);
  EXPECT_EQ(r.Warps[2], -32768);
  EXPECT_EQ(Bytes(EncodeSectorRecord(r)), raw);
}

TEST(SectorRecordTest, LengthAboveCapacityIsReadAsTheCapacity) {
  SectorBytes stored = EncodeSectorRecord(BlankSectorRecord());
  stored[1] = 200;
  for (int k = 2; k <= 16; ++k) stored[static_cast<std::size_t>(k)] = 'A';
  stored[17] = 'Z';  // AllInfo right after the name is not part of it
  const SectorRecord r = DecodeSectorRecord(stored);
  EXPECT_EQ(r.PortName, std::string(15, 'A'));
  EXPECT_EQ(r.AllInfo, 'Z');
}

TEST(SectorRecordTest, CharactersAfterTheLengthAreNotPartOfTheName) {
  SectorBytes stored = EncodeSectorRecord(BlankSectorRecord());
  stored[1] = 3;
  for (int k = 2; k <= 16; ++k) stored[static_cast<std::size_t>(k)] = 'Z';
  stored[2] = 'A';
  const SectorRecord r = DecodeSectorRecord(stored);
  EXPECT_EQ(r.PortName, "AZZ");
  SectorRecord abc;
  abc.PortName = "AZZ";
  EXPECT_EQ(r, abc);
  // Written again, the record holds spaces after its name.
  const SectorBytes again = EncodeSectorRecord(r);
  EXPECT_EQ(std::string(again.begin() + 1, again.begin() + 17),
            "\x03"
            "AZZ            ");
}

TEST(SectorRecordTest, LongNameIsCutToFifteen) {
  SectorRecord r;
  r.PortName = "A name far longer than fifteen";
  EXPECT_EQ(DecodeSectorRecord(EncodeSectorRecord(r)).PortName, "A name far long");
}

TEST(SectorRecordTest, StatesOfARecord) {
  struct Case {
    const char* what;
    PortNameText name;
    std::uint8_t all_info;
    bool complete, seen;
  };
  const Case cases[] = {
      {"blank", PortNameText::Padded(""), 0, false, false},
      {"empty name", "", 0, false, false},
      {"seen", "Rylos          ", 0, false, true},
      {"no port, seen", "None           ", 0, false, true},
      {"complete", "Rylos          ", 1, true, false},
      {"complete without a name", PortNameText::Padded(""), 1, true, false},
  };
  for (const Case& c : cases) {
    SectorRecord r;
    r.PortName = c.name;
    r.AllInfo = c.all_info;
    EXPECT_EQ(IsComplete(r), c.complete) << c.what;
    EXPECT_EQ(IsSeen(r), c.seen) << c.what;
  }
}

TEST(MapRefEntryTest, FreeSlotBytes) {
  std::vector<std::uint8_t> expected(50, 0);
  for (int k = 2; k <= 9; ++k) expected[static_cast<std::size_t>(k)] = ' ';
  for (int k = 11; k <= 35; ++k) expected[static_cast<std::size_t>(k)] = ' ';
  EXPECT_EQ(Bytes(EncodeMapRefEntry(MapRefEntry{})), expected);
}

TEST(MapRefEntryTest, SlotRoundTripsWithItsReservedBytes) {
  MapRefBytes stored{};
  stored[0] = 1;
  stored[1] = 5;
  const std::string name = "ALPHA   ";
  std::copy(name.begin(), name.end(), stored.begin() + 2);
  stored[10] = 4;
  const std::string description = "Test" + std::string(21, ' ');
  std::copy(description.begin(), description.end(), stored.begin() + 11);
  const std::uint8_t reserved1[] = {0xDE, 0xAD, 0xBE, 0xEF};
  std::copy(std::begin(reserved1), std::end(reserved1), stored.begin() + 36);
  const std::uint8_t counts[] = {42, 0, 0xE8, 0x03, 0xFF, 0x7F, 0x00, 0x80};
  std::copy(std::begin(counts), std::end(counts), stored.begin() + 40);
  stored[48] = 0x12;
  stored[49] = 0x34;

  const MapRefEntry e = DecodeMapRefEntry(stored);
  EXPECT_EQ(e.InUse, 1);
  EXPECT_EQ(e.FileName, "ALPHA");
  EXPECT_EQ(e.Description, "Test");
  EXPECT_EQ(e.ClassCounts, (std::array<std::int16_t, 4>{42, 1000, 32767, -32768}));
  EXPECT_EQ(Bytes(EncodeMapRefEntry(e)), Bytes(stored));

  MapRefEntry changed = e;
  changed.ClassCounts = {1, 2, 3, 4};
  const MapRefBytes rewritten = EncodeMapRefEntry(changed);
  EXPECT_TRUE(std::equal(rewritten.begin() + 36, rewritten.begin() + 40, std::begin(reserved1)));
  EXPECT_EQ(rewritten[48], 0x12);
  EXPECT_EQ(rewritten[49], 0x34);
}

TEST(MapRefEntryTest, TextLengthsAboveCapacityAreReadAsTheCapacity) {
  MapRefBytes stored = EncodeMapRefEntry(MapRefEntry{});
  stored[1] = 9;
  stored[10] = 255;
  const MapRefEntry e = DecodeMapRefEntry(stored);
  EXPECT_EQ(e.FileName.size(), 8u);
  EXPECT_EQ(e.Description.size(), 25u);
}

TEST(MapRefEntryTest, DatabaseFileNameDropsTrailingSpaces) {
  MapRefEntry e;
  for (const char* name : {"ALPHA", "ALPHA   "}) {
    e.FileName = name;
    EXPECT_EQ(DatabaseFileName(e), "ALPHA.DAT") << '"' << name << '"';
  }
  e.FileName = " A B ";
  EXPECT_EQ(DatabaseFileName(e), " A B.DAT");
}

TEST(MapRefEntryTest, ACatalogueNameOutsideTheDirectoryIsARuntimeError) {
  for (const std::string& name :
       {std::string("../../x"), std::string("/tmp/x"), std::string("AB\0CD", 5)}) {
    MapRefEntry e;
    e.FileName = name;
    try {
      DatabaseFileName(e);
      ADD_FAILURE() << "no error for " << name;
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code(), kPathNotFound) << name;
    }
  }
}

}  // namespace
}  // namespace quarnel
