// The warp data other helpers read and write: the export text byte for byte, the reading
// of a file with every kind of line, the merge that leaves complete sectors alone, and the
// round trip from one database through the text into a blank one.
#include "commands/warp_data.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/database_files.h"
#include "support/universe.h"

namespace quarnel {

// Lines in the messages of failed checks (static, yet found by argument lookup).
static void PrintTo(const WarpDataLine& line, std::ostream* out) {
  *out << "{line " << line.LineNumber << ", sector " << line.Sector << ", warps";
  for (const std::int32_t warp : line.Warps) *out << ' ' << warp;
  *out << '}';
}

namespace {

using test::Complete;
using test::Seen;

// Works on its own copy of the record. The list may hold at most as many warps as the record has
// slots, seven, since the copy doesn't check the length.
SectorRecord WithWarps(SectorRecord record, std::initializer_list<std::int16_t> warps) {
  // Slots beyond a short list must be 0, whatever the record held before.
  record.Warps = {};
  std::copy(warps.begin(), warps.end(), record.Warps.begin());
  return record;
}

// Class 4 with the name "None" stands for a sector without a port, so these records differ in
// nothing but their warps.
SectorRecord CompleteWith(std::initializer_list<std::int16_t> warps) {
  return WithWarps(Complete(4, "None"), warps);
}

// Builds a full table in which sector n stands at index n - 1 and sectors not named are blank.
// Keys must lie from 1 to kSectorCount, as the index isn't checked.
std::vector<SectorView> Table(const std::map<int, SectorRecord>& sectors) {
  test::SectorTable table(kSectorCount, BlankSectorRecord());
  for (const auto& [sector, record] : sectors) table[static_cast<std::size_t>(sector - 1)] = record;
  // Export and merge work on views, not on raw records, so the table is converted last, once the
  // records are in place.
  return test::ViewsOf(table);
}

// ---- export ----------------------------------------------------------------------------

struct ExportCase {
  const char* name;
  std::map<int, SectorRecord> sectors;
  std::string text;
  // Makes a failed check print the case's name instead of its raw bytes.
  friend void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.name; }
};

class WarpDataExportTest : public testing::TestWithParam<ExportCase> {};

TEST_P(WarpDataExportTest, IsTheTextByteForByte) {
  EXPECT_EQ(WarpDataText(Table(GetParam().sectors)), GetParam().text);
}

// A number is padded to five columns unless it is the last on its line, so 4000 keeps one space
// after it and no line ends in spaces. Unusable slots are passed before the six are counted: {0,
// 11, ..., 16} still gives all of 11 to 16, while {1, 2, 3, 4, 5, 6, 8} loses its seventh, 8. A
// sector left with no warp gets no line, but the two ":" lines are written even for a blank
// database.
INSTANTIATE_TEST_SUITE_P(
    Cases, WarpDataExportTest,
    testing::Values(ExportCase{"blank_database", {}, ":\r\n:\r\n"},
                    ExportCase{"fields_of_five_last_without_spaces",
                               {{1, CompleteWith({2, 3, 4})}},
                               ":\r\n1    2    3    4\r\n:\r\n"},
                    ExportCase{"four_digit_numbers_keep_one_space",
                               {{4000, CompleteWith({1000, 3999})}},
                               ":\r\n4000 1000 3999\r\n:\r\n"},
                    ExportCase{"seventh_warp_is_left_out",
                               {{7, CompleteWith({1, 2, 3, 4, 5, 6, 8})}},
                               ":\r\n7    1    2    3    4    5    6\r\n:\r\n"},
                    ExportCase{"only_warps_of_1_to_4000_in_slot_order",
                               {{12, CompleteWith({0, 4001, 9, -3, 5})}},
                               ":\r\n12   9    5\r\n:\r\n"},
                    ExportCase{"six_counted_after_the_bad_slots_are_passed",
                               {{3, CompleteWith({0, 11, 12, 13, 14, 15, 16})}},
                               ":\r\n3    11   12   13   14   15   16\r\n:\r\n"},
                    ExportCase{"complete_without_a_usable_warp_has_no_line",
                               {{5, CompleteWith({0, 0, 4001})}},
                               ":\r\n:\r\n"},
                    ExportCase{"seen_sectors_have_no_line",
                               {{6, WithWarps(Seen(2, "Rigel"), {1, 2})}},
                               ":\r\n:\r\n"},
                    ExportCase{"ascending_sectors",
                               {{30, CompleteWith({31})}, {2, CompleteWith({1})}},
                               ":\r\n2    1\r\n30   31\r\n:\r\n"}),
    [](const testing::TestParamInfo<ExportCase>& param_info) {
      // The name becomes part of the test's name, where GoogleTest takes just letters, digits and
      // underscores, and it must be unique within the suite.
      return std::string(param_info.param.name);
    });

// ---- reading ---------------------------------------------------------------------------

struct ParseCase {
  const char* name;
  std::string bytes;
  // The expected lines in file order, each as line number counted from 1, sector, warps.
  std::vector<WarpDataLine> lines;
  // How many lines were passed over without giving a sector: blank ones, ":" lines, port reports,
  // repeats and sectors without warps.
  int other_lines;
  friend void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }
};

class WarpDataParseTest : public testing::TestWithParam<ParseCase> {};

// Reads the bytes in one call; the next test runs the same cases through the reader in pieces and
// must get the same result.
TEST_P(WarpDataParseTest, ReadsTheSectorLines) {
  const WarpData data = ParseWarpData(GetParam().bytes);
  EXPECT_EQ(data.Sectors, GetParam().lines);
  EXPECT_EQ(data.OtherLines, GetParam().other_lines);
}

// A file read as a stream comes in pieces that end anywhere: inside a number, between the
// CR and LF of one line end.
TEST_P(WarpDataParseTest, ReadsTheSameLinesFedAByteAtATime) {
  WarpDataReader reader;
  // One byte per call splits every number and line end. A CR and LF that arrive apart must still
  // count as one line end, or the line numbers and the count of other lines would come out too
  // high.
  for (const char c : GetParam().bytes) reader.Feed(std::string_view(&c, 1));
  // Finish also takes in a last line that has no line end, such as the "8 9" of the second case.
  const WarpData data = reader.Finish();
  EXPECT_EQ(data.Sectors, GetParam().lines);
  EXPECT_EQ(data.OtherLines, GetParam().other_lines);
}

// Within a sector line, fields that can't be warps are dropped one by one: "20 0 21 -5 x7 22"
// keeps 21 and 22. The first line with warps wins: after "9 1 2" the line "9 3" is passed over,
// but a bare "8" doesn't claim its sector, so "8 4" still counts. In the long line, 2 to 8 are the
// seven warps kept, and 9 and 10 are dropped. Text after character 26 isn't read, or "abc" would
// be an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, WarpDataParseTest,
    testing::Values(
        ParseCase{
            "crlf_with_colon_lines", ":\r\n1    2    3    4\r\n:\r\n", {{2, 1, {2, 3, 4}}}, 2},
        ParseCase{"lf_and_no_final_line_end", "5 6 7\n8 9", {{1, 5, {6, 7}}, {2, 8, {9}}}, 0},
        ParseCase{"lone_cr_ends_a_line", "5 6\r8 9\r", {{1, 5, {6}}, {2, 8, {9}}}, 0},
        ParseCase{"blank_and_space_lines_passed", "\r\n   \r\n\t\r\n10 11\r\n", {{4, 10, {11}}}, 3},
        ParseCase{"computer_dump_ends_with_endinterrog",
                  " 1    2    3\r\n 2    1\r\n: ENDINTERROG\r\n",
                  {{1, 1, {2, 3}}, {2, 2, {1}}},
                  1},
        ParseCase{"other_warp_fields_ignored", "20 0 21 -5 x7 22\n", {{1, 20, {21, 22}}}, 0},
        ParseCase{"a_port_report_is_no_warp_data",
                  "    5 - 2160 100% - 2860 100%   2600 100%\r\n5 6\r\n",
                  {{2, 5, {6}}},
                  1},
        ParseCase{"a_later_line_of_a_sector_changes_nothing",
                  "9 1 2\n9 3\n8\n8 4\n",
                  {{1, 9, {1, 2}}, {4, 8, {4}}},
                  2},
        ParseCase{"at_most_seven_warps_kept",
                  "1 2 3 4 5 6 7 8 9 10\n",
                  {{1, 1, {2, 3, 4, 5, 6, 7, 8}}},
                  0},
        ParseCase{"leading_zeros_and_tabs", "0042\t0007  4000\n", {{1, 42, {7, 4000}}}, 0},
        ParseCase{"a_sector_without_warps", "17\n", {}, 1},
        ParseCase{"character_26_ends_the_file",
                  "1 2\n\x1A"
                  "abc\n",
                  {{1, 1, {2}}},
                  0},
        ParseCase{"empty_file", "", {}, 0}),
    [](const testing::TestParamInfo<ParseCase>& param_info) {
      return std::string(param_info.param.name);
    });

struct BadLineCase {
  const char* name;
  std::string bytes;
  // The line, counted from 1, at which reading must stop.
  int line;
  friend void PrintTo(const BadLineCase& c, std::ostream* out) { *out << c.name; }
};

class WarpDataBadLineTest : public testing::TestWithParam<BadLineCase> {};

TEST_P(WarpDataBadLineTest, StopsWithTheLineNumber) {
  try {
    ParseWarpData(GetParam().bytes);
    FAIL() << "no error";
  } catch (const WarpDataError& e) {
    // The error carries the line twice, as a number for the program and within its message for the
    // user.
    EXPECT_EQ(e.line(), GetParam().line);
    EXPECT_NE(std::string(e.what()).find("line " + std::to_string(GetParam().line)),
              std::string::npos)
        << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WarpDataBadLineTest,
    testing::Values(BadLineCase{"word", ":\r\n1 2\r\nSector 3 4\r\n:\r\n", 3},
                    BadLineCase{"zero", "0 1 2\n", 1},
                    BadLineCase{"above_4000", "1 2\n\n4001 3\n", 3},
                    BadLineCase{"negative", "-1 2\n", 1},
                    BadLineCase{"colon_with_text", ":\n: ENDINTERROGATION\n", 2},
                    BadLineCase{"number_with_letters", "12a 3\n", 1},
                    BadLineCase{"warp_above_4000", "1 2\n9 2 10 219 3872 4346\n", 2},
                    BadLineCase{"warp_of_many_digits", "1 99999999999\n", 1},
                    BadLineCase{"a_line_too_long", "1 2\n3" + std::string(2000, ' ') + "4\n", 2}),
    [](const testing::TestParamInfo<BadLineCase>& param_info) {
      return std::string(param_info.param.name);
    });

// ---- merge -----------------------------------------------------------------------------

TEST(WarpDataMergeTest, CompletesOthersAndLeavesCompleteSectorsAlone) {
  // One sector of each kind, to meet the lines below; 4 and 5 stay blank.
  std::vector<SectorView> table = Table({
      {1, WithWarps(Complete(0, "Sol"), {7, 8})},  // complete: stays
      {2, Seen(3, "Rigel")},                       // seen: port kept
      {3, WithWarps(Seen(1, "Vega"), {9})},        // not complete: stale slots cleared
  });
  const std::vector<SectorView> before = table;
  // Seven lines, so that Completed and Skipped must add up to 7. Sector 5 comes without warps and
  // so must not become complete.
  const WarpData data = ParseWarpData(
      ":\r\n1    2    3\r\n2    1    3\r\n3    1\r\n4    5    6\r\n5\r\n: ENDINTERROG\r\n");

  const WarpDataMerge merge = MergeWarpData(data, table);

  EXPECT_EQ(merge.Completed, 3);
  EXPECT_EQ(merge.Skipped,
            4);  // ":", sector 1 complete, sector 5 without a usable warp, ENDINTERROG
  // These are sector numbers, not indices into the table.
  EXPECT_EQ(merge.Changed, (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(table[0], before[0]);

  // The expected view is built from the original seen record, so the comparison also proves that
  // the port's class and name came through the merge.
  SectorRecord two = Seen(3, "Rigel");
  two.AllInfo = 1;
  two.Warps = {1, 3, 0, 0, 0, 0, 0};
  EXPECT_EQ(table[1], ViewOfRecord(2, two));

  // The old warp 9 is gone: the line's warps replace the slots of an incomplete sector and aren't
  // added to them.
  SectorRecord three = Seen(1, "Vega");
  three.AllInfo = 1;
  three.Warps = {1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(table[2], ViewOfRecord(3, three));

  // A blank sector becomes complete with its warps alone and gets no port.
  SectorRecord four = BlankSectorRecord();
  four.AllInfo = 1;
  four.Warps = {5, 6, 0, 0, 0, 0, 0};
  EXPECT_EQ(table[3], ViewOfRecord(4, four));
  EXPECT_EQ(table[4], before[4]);
}

TEST(WarpDataMergeTest, ASectorTwiceTakesItsFirstLine) {
  std::vector<SectorView> table = Table({});
  const WarpDataMerge merge = MergeWarpData(ParseWarpData("9 1 2\n9 3\n"), table);
  EXPECT_EQ(merge.Completed, 1);
  // The second line of sector 9 is already passed over by the parser, and the merge takes the
  // parser's count of other lines into Skipped.
  EXPECT_EQ(merge.Skipped, 1);
  // A view lists the used warps without the zeros of the empty slots.
  EXPECT_EQ(table[8].Warps, (std::vector<int>{1, 2}));
}

// Reading takes seven warps, one more than the export writes, so a line from another helper can
// fill a record completely; the eighth warp, 9, is dropped.
TEST(WarpDataMergeTest, SevenWarpsFillEverySlot) {
  std::vector<SectorView> table = Table({});
  MergeWarpData(ParseWarpData("1 2 3 4 5 6 7 8 9\n"), table);
  EXPECT_EQ(table[0].Warps, (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
}

// Sector 101 passes the parser, whose limit is 4000, and is refused by the merge, whose limit is
// the size of the table. The line before it is valid, so an unchanged table shows that all lines
// are checked before the first is applied.
TEST(WarpDataMergeTest, ASectorBeyondASmallerMapIsRefusedBeforeAnyChange) {
  std::vector<SectorView> small(100);
  // The views start out empty, so each is given its number to match its place, index 0 being
  // sector 1.
  for (std::size_t at = 0; at < small.size(); ++at) small[at].Sector = static_cast<int>(at + 1);
  const std::vector<SectorView> before = small;
  try {
    MergeWarpData(ParseWarpData("1 2 3\n101 1\n"), small);
    ADD_FAILURE() << "sector 101 of 100 was merged";
  } catch (const WarpDataError& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_STREQ(e.what(), "line 2 does not begin with a sector number from 1 to 100");
  }
  EXPECT_EQ(small, before);
}

// ---- round trip ------------------------------------------------------------------------

// The warps a complete sector keeps through the text: its slots of 1 to 4000, first six.
std::vector<int> ExportedWarps(const SectorView& sector) {
  std::vector<int> warps;
  for (const int warp : sector.Warps) {
    if (warp >= 1 && warp <= kSectorCount && warps.size() < kWarpDataExportWarps)
      warps.push_back(warp);
  }
  return warps;
}

TEST(WarpDataRoundTripTest, ABlankDatabaseGetsTheWarpsOfEveryCompleteSector) {
  std::map<int, SectorRecord> sectors;
  // Steps of 3 visit 1334 sectors, 1 to 4000, and leave the ones between blank. As 3 and 4 share
  // no factor, sector % 4 runs through all four kinds in turn: 1, 0, 3, 2.
  for (int sector = 1; sector <= kSectorCount; sector += 3) {
    // Warps of every kind: seven of them, out of range, empty slots between, self-warps.
    const auto a = static_cast<std::int16_t>(sector % kSectorCount + 1);
    // The remainder plus 1 stays within 1 to 4000, and it is taken before the cast because the
    // product, up to 52000, wouldn't fit 16 bits.
    const auto b = static_cast<std::int16_t>((sector * 7) % kSectorCount + 1);
    const auto c = static_cast<std::int16_t>((sector * 13) % kSectorCount + 1);
    switch (sector % 4) {
      case 0:
        // All seven slots are full, so the last, 4, is lost in the export.
        sectors[sector] = CompleteWith({a, b, c, 1, 2, 3, 4});
        break;
      case 1:
        // The empty slot and 4001 are both left out, which closes the gap between a and b.
        sectors[sector] = CompleteWith({a, 0, b, 4001});
        break;
      case 2:
        // A warp to the sector itself is in range and must survive.
        sectors[sector] = CompleteWith({static_cast<std::int16_t>(sector), c});
        break;
      default:
        // Has a usable warp but isn't complete, so the blank table must not learn of it.
        sectors[sector] = WithWarps(Seen(2, "Seen"), {a});
        break;
    }
  }
  const std::vector<SectorView> source = Table(sectors);
  std::vector<SectorView> blank = Table({});

  const WarpDataMerge merge = MergeWarpData(ParseWarpData(WarpDataText(source)), blank);

  int complete = 0;
  // Goes through the whole table, so that a sector completed by mistake is found as well as one
  // that is missing.
  for (std::size_t r = 0; r < source.size(); ++r) {
    SCOPED_TRACE("sector " + std::to_string(r + 1));
    const std::vector<int> warps = ExportedWarps(source[r]);
    // A complete sector without a usable warp has no line in the text, so it can't arrive as
    // complete.
    const bool exported = (source[r].State == KnownState::Complete) && !warps.empty();
    complete += exported ? 1 : 0;
    EXPECT_EQ((blank[r].State == KnownState::Complete), exported);
    if (!exported) continue;
    EXPECT_EQ(blank[r].Warps, warps);
  }
  // Guards against a loop that compares next to nothing: of the 1334 sectors visited 333 are just
  // seen, which leaves 1001 complete.
  EXPECT_GT(complete, 900);
  EXPECT_EQ(merge.Completed, complete);
  EXPECT_EQ(merge.Skipped, 2);  // the two ":" lines
}

}  // namespace
}  // namespace quarnel
