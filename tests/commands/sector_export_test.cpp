// The JSON and CSV exports: every sector once, names from code page 437 as UTF-8, quotes in
// names kept (JSON) or doubled inside a quoted field (CSV), and the port columns empty where
// the JSON's port is null.
#include "commands/sector_export.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/database_files.h"
#include "support/universe.h"

namespace quarnel {
namespace {

using test::Complete;
using test::Seen;

// CP437: 0x01 is ☺, 0x82 é, 0xDB █, 0x9B ¢.
const std::string kGlyphName = "\x01 \"Q\", \x82\xDB";
// The name as both exports must show it. Its quotes are plain here because the JSON is compared
// after parsing; the CSV row spells out their doubling itself.
const std::string kGlyphNameUtf8 = "\u263A \"Q\", \u00E9\u2588";

// Makes a whole universe from a few records: sectors not named stay blank, which is why 4000 is
// exported as unknown. Numbers count from 1 and the table from 0, so a key must be at least 1.
std::vector<SectorView> Table(const std::map<int, SectorRecord>& sectors) {
  test::SectorTable table(kSectorCount, BlankSectorRecord());
  for (const auto& [sector, record] : sectors) table[static_cast<std::size_t>(sector - 1)] = record;
  return test::ViewsOf(table);
}

// Replaces the warps that Complete gave. There are always seven slots, and a 0 marks an empty one.
SectorRecord CompleteWith(std::uint8_t port_class, const std::string& name,
                          std::array<std::int16_t, 7> warps) {
  SectorRecord record = Complete(port_class, name);
  record.Warps = warps;
  return record;
}

// Built during static initialization from kGlyphName, which must therefore stay defined above it.
// Sector 2 has an empty slot between two warps, to show that the exports close the gap.
const std::vector<SectorView> kTable = Table({
    {1, CompleteWith(0, "Sol", {2, 3, 4, 5, 6, 7, 8})},
    {2, CompleteWith(1, kGlyphName, {1, 0, 3, 0, 0, 0, 0})},
    {3, CompleteWith(4, "None", {1, 2, 0, 0, 0, 0, 0})},
    {4, Seen(3,
             "Line\x0A\x0D"
             "Feed")},  // CR and LF show as their glyphs, never raw
    {5, CompleteWith(2, "", {4001, 1, 0, 0, 0, 0, 0})},
});

// Splits only at CR LF, so a bare LF stays inside its line and makes the comparison fail. Text
// after the last CR LF is marked: "a\r\nb" gives "a" and "b<no CR LF>", while "a\r\nb\r\n" gives
// just "a" and "b".
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(SectorsJsonTest, HoldsEverySectorAsTheListingsWriteIt) {
  const JsonString text = SectorsJsonText(kTable);
  // Must stop the test here, since back() on an empty string is undefined.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // Every object's members in the order they are documented in.
  EXPECT_EQ(
      text.rfind("{\"format\":\"quarnel-sectors\",\"version\":1,\"sectors\":["
                 "{\"sector\":1,\"state\":\"complete\",\"port\":{\"name\":\"Sol\",\"class\":0},"
                 "\"warps\":[2,3,4,5,6,7,8]},",
                 0),
      0u);

  // nlohmann::json sorts members by name, so the parsed document can no longer show their order.
  // That is why the order is checked on the raw text above, and only content from here on.
  const nlohmann::json document = nlohmann::json::parse(text);
  ASSERT_EQ(document["sectors"].size(), static_cast<std::size_t>(kSectorCount));
  EXPECT_EQ(document["sectors"][0], nlohmann::json::parse(R"({"sector":1,"state":"complete",
      "port":{"name":"Sol","class":0},"warps":[2,3,4,5,6,7,8]})"));
  EXPECT_EQ(document["sectors"][1]["port"]["name"], kGlyphNameUtf8);
  // The slots 1, 0, 3 become [1,3]: empty slots are left out and the rest keep their order.
  EXPECT_EQ(document["sectors"][1]["warps"], nlohmann::json::parse("[1,3]"));
  EXPECT_EQ(document["sectors"][2]["port"], nullptr);  // "None", class 4
  EXPECT_EQ(document["sectors"][3]["state"], "seen");
  // LF, 0x0A, becomes U+25D9 and CR, 0x0D, becomes U+266A, in the order the record holds them.
  EXPECT_EQ(document["sectors"][3]["port"]["name"], "Line\u25D9\u266AFeed");
  EXPECT_EQ(document["sectors"][4]["port"], nullptr);  // blank name
  EXPECT_EQ(document["sectors"][4]["warps"], nlohmann::json::parse("[4001,1]"));
  EXPECT_EQ(document["sectors"][3999],
            nlohmann::json::parse(R"({"sector":4000,"state":"unknown","port":null,"warps":[]})"));
}

// With the header at 0, a line's index is also its sector's number. PrintTo, which GoogleTest
// finds by the argument's type, names a failing case by that index.
struct CsvRowCase {
  std::size_t line;  // 0 is the header
  std::string text;
  friend void PrintTo(const CsvRowCase& c, std::ostream* out) { *out << "line " << c.line; }
};

class SectorsCsvTest : public testing::TestWithParam<CsvRowCase> {
 protected:
  static std::vector<std::string> Lines() { return CrLfLines(SectorsCsvText(kTable)); }
};

TEST_P(SectorsCsvTest, Row) {
  const std::vector<std::string> lines = Lines();
  // One line more than there are sectors, for the header. It is an assertion because the next line
  // indexes without a check.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kSectorCount) + 1);
  EXPECT_EQ(lines[GetParam().line], GetParam().text);
}

// Rows keep all eleven columns. Sector 2's two warps move to warp1 and warp2 and leave five empty
// fields, and sector 3, whose name is "None", has both port columns empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, SectorsCsvTest,
    testing::Values(
        CsvRowCase{0,
                   "sector,state,port_class,port_name,warp1,warp2,warp3,warp4,warp5,warp6,warp7"},
        CsvRowCase{1, "1,complete,0,Sol,2,3,4,5,6,7,8"},
        CsvRowCase{2, "2,complete,1,\"\u263A \"\"Q\"\", \u00E9\u2588\",1,3,,,,,"},
        CsvRowCase{3, "3,complete,,,1,2,,,,,"},
        CsvRowCase{4, "4,seen,3,Line\u25D9\u266AFeed,,,,,,,"},
        CsvRowCase{5, "5,complete,,,4001,1,,,,,"}, CsvRowCase{4000, "4000,unknown,,,,,,,,,"}));

struct FieldCase {
  const char* text;
  const char* field;
  friend void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.text; }
};

class CsvFieldQuotingTest : public testing::TestWithParam<FieldCase> {};

// Two steps show in the results. A first character of =, +, -, @, tab or CR gets an apostrophe
// before it, and a field with a comma, quote, CR or LF is then quoted. So "=a,b" becomes "'=a,b"
// inside quotes, with the apostrophe within them.
TEST_P(CsvFieldQuotingTest, AsRfc4180SaysAndNeverAFormula) {
  EXPECT_EQ(CsvField(GetParam().text), GetParam().field);
}

// Spaces at the ends neither cause quoting nor get trimmed, and an equals sign counts only in
// first place, so "Sol=1" stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvFieldQuotingTest,
    testing::Values(FieldCase{"Sol", "Sol"}, FieldCase{"", ""}, FieldCase{"a,b", "\"a,b\""},
                    FieldCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
                    FieldCase{"two\r\nlines", "\"two\r\nlines\""},
                    FieldCase{"lf\nonly", "\"lf\nonly\""}, FieldCase{" spaced ", " spaced "},
                    // What a spreadsheet would run as a formula.
                    FieldCase{"=1+2", "'=1+2"}, FieldCase{"+SUM", "'+SUM"},
                    FieldCase{"-Rigel", "'-Rigel"}, FieldCase{"@cmd", "'@cmd"},
                    FieldCase{"\tTab", "'\tTab"}, FieldCase{"\rCR", "\"'\rCR\""},
                    FieldCase{"=a,b", "\"'=a,b\""}, FieldCase{"Sol=1", "Sol=1"}));

}  // namespace
}  // namespace quarnel
