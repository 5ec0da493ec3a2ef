// export as a user types it (and the usage errors of export, import and map): the files it
// writes, what it prints and its exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "commands/map_graph.h"
#include "commands/sector_export.h"
#include "commands/warp_data.h"
#include "exchange_fixture.h"
#include "later_fixture.h"
#include "map/map_selection.h"

namespace quarnel {
namespace {

using test::DirectoryNames;
using test::Entry;
using test::ReadBytes;
using test::WriteBytes;
using test::WriteCatalogue;
using test::WriteDatabase;

// ---- export ----------------------------------------------------------------------------

struct ExportCase {
  const char* flag;
  // Builds the text the flag should produce from records in memory. A plain function pointer is
  // enough, as none of the builders needs state.
  std::string (*expected)(std::span<const SectorView>);
  // GoogleTest finds this by argument-dependent lookup and prints the flag for a failing parameter
  // instead of the struct's raw bytes.
  friend void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.flag; }
};

std::string JsonOf(std::span<const SectorView> records) {
  const JsonString text = SectorsJsonText(records);
  return {text.begin(), text.end()};
}

// Goes from the records to the known graph, to a selection of it, to the picture's graph and then
// its text. The whole map is selected, since the export is given no choice of sectors.
std::string DotOf(std::span<const SectorView> records) {
  const KnownGraph graph(records);
  return MapDotText(BuildMapGraph(records, graph, WholeMapSelection(graph)));
}

class ExportFormatsTest : public ExchangeCommandsTest,
                          public testing::WithParamInterface<ExportCase> {};

// The expected text comes from a table in memory and the output from a database file, so a misread
// record shows as well. Standard output and the -o file must hold the same bytes.
TEST_P(ExportFormatsTest, WriteStandardOutputOrAWholeFile) {
  WriteDatabase("ALPHA.DAT", kSectors);
  const std::string expected = GetParam().expected(TableOf(kSectors));

  const Outcome out = Quarnel({"--db", "ALPHA.DAT", "export", GetParam().flag});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, expected);

  const Outcome file = Quarnel({"--db", "ALPHA.DAT", "export", GetParam().flag, "-o", "map.out"});
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out, "");
  EXPECT_EQ(Text(ReadBytes("map.out")), expected);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"ALPHA.DAT", "map.out"}));
}

// Has exactly the signature that ExportCase::expected points to, and calls WarpDataText with the
// records alone.
std::string ClassicWarpData(std::span<const SectorView> sectors) {
  return WarpDataText(sectors);
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportFormatsTest,
                         testing::Values(ExportCase{"--warps", ClassicWarpData},
                                         ExportCase{"--json", JsonOf},
                                         ExportCase{"--csv", SectorsCsvText},
                                         ExportCase{"--dot", DotOf}),
                         [](const testing::TestParamInfo<ExportCase>& param_info) {
                           // Turns --csv into the suffix csv, because a dash is not allowed in a
                           // GoogleTest name.
                           return std::string(param_info.param.flag + 2);
                         });

// Checks the layout against bytes written by hand, which a comparison with WarpDataText could not
// do. The line for 4000 is made from 3999, 0, 4001 and 1: the zero and the number above the last
// sector drop out.
TEST_F(ExchangeCommandsTest, ExportWritesTheWarpDataOfTheDatabase) {
  WriteDatabase("ALPHA.DAT", kSectors);
  const Outcome out = Quarnel({"--db", "ALPHA.DAT", "export", "--warps"});
  EXPECT_EQ(out.out,
            ":\r\n"
            "1    2    3    4    5    6    7\r\n"
            "2    1    3\r\n"
            "3    1    2\r\n"
            "4000 3999 1\r\n"
            ":\r\n");
}

struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  // Only a part of the expected error output; the test searches for it, so the rest of the wording
  // may change.
  const char* message;
  friend void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }
};

class ExchangeUsageTest : public ExchangeCommandsTest,
                          public testing::WithParamInterface<UsageCase> {};

// Besides the message, the error output must point to --help, and the unchanged directory listing
// shows that the refused command wrote no file.
TEST_P(ExchangeUsageTest, IsStatus64WithAMessage) {
  WriteDatabase("ALPHA.DAT", kSectors);
  WriteCatalogue({Entry("ALPHA", "First"), Entry("BETA", "Second")});
  const Outcome out = Quarnel(GetParam().arguments);
  EXPECT_EQ(out.status, 64);
  EXPECT_EQ(out.out, "");
  EXPECT_NE(out.err.find(GetParam().message), std::string::npos) << out.err;
  EXPECT_NE(out.err.find("--help"), std::string::npos) << out.err;
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"ALPHA.DAT", "MapRef.Dat"}));
}

// The avoid cases differ in kind: one lacks the --path it depends on, one has a range, 2-3, that
// holds the path's end, and one has a range that runs backwards, 5-2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExchangeUsageTest,
    testing::Values(
        UsageCase{"no_format", {"--db", "ALPHA.DAT", "export"}, "choose one of --warps"},
        UsageCase{"two_formats",
                  {"--db", "ALPHA.DAT", "export", "--csv", "--dot"},
                  "choose one of --warps"},
        UsageCase{"several_databases",
                  {"export", "--warps"},
                  "several databases in the catalogue (ALPHA, BETA)"},
        UsageCase{"unknown_name", {"--db", "GAMMA", "export", "--warps"}, "no database 'GAMMA'"},
        UsageCase{"import_without_file", {"--db", "ALPHA.DAT", "import"}, "--warps"},
        UsageCase{"map_of_another_format",
                  {"--db", "ALPHA.DAT", "map", "-o", "map.jpg"},
                  ".svg, .png or .dot"},
        UsageCase{"map_around_outside",
                  {"--db", "ALPHA.DAT", "map", "-o", "m.svg", "--around", "4001"},
                  "4001"},
        UsageCase{"map_depth_without_around",
                  {"--db", "ALPHA.DAT", "map", "-o", "m.svg", "--depth", "2"},
                  "--around"},
        UsageCase{"map_path_of_one_sector",
                  {"--db", "ALPHA.DAT", "map", "-o", "m.svg", "--path", "1"},
                  "--path"},
        UsageCase{"map_path_and_around",
                  {"--db", "ALPHA.DAT", "map", "-o", "m.svg", "--path", "1", "2", "--around", "1"},
                  "excludes"},
        UsageCase{"map_of_an_unknown_format",
                  {"--db", "ALPHA.DAT", "map", "--format", "gif"},
                  "--format"},
        UsageCase{"map_format_against_the_ending",
                  {"--db", "ALPHA.DAT", "map", "-o", "m.svg", "--format", "png"},
                  "disagree"},
        UsageCase{"map_size_of_an_svg",
                  {"--db", "ALPHA.DAT", "map", "-o", "m.svg", "--size", "800"},
                  "--size is for PNG"},
        UsageCase{"map_avoid_without_path",
                  {"--db", "ALPHA.DAT", "map", "-o", "m.svg", "--avoid", "2"},
                  "--path"},
        UsageCase{"map_avoid_holding_an_end",
                  {"--db", "ALPHA.DAT", "map", "-o", "m.svg", "--path", "1", "3", "--avoid", "2-3"},
                  "--avoid holds TO (3)"},
        UsageCase{"map_avoid_of_no_list",
                  {"--db", "ALPHA.DAT", "map", "-o", "m.svg", "--path", "1", "3", "--avoid", "5-2"},
                  "--avoid"}),
    [](const testing::TestParamInfo<UsageCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(ExchangeCommandsTest, TheDatabaseByItsCatalogueNameInAnyCase) {
  WriteDatabase("ALPHA.DAT", kSectors);
  WriteCatalogue({Entry("ALPHA", "First")});
  EXPECT_EQ(Quarnel({"--db", "alpha", "export", "--warps"}).out, WarpDataText(TableOf(kSectors)));
  // Without --db the only entry in the catalogue is taken; a second entry would make this a usage
  // error.
  EXPECT_EQ(Quarnel({"export", "--warps"}).out, WarpDataText(TableOf(kSectors)));
}

TEST_F(ExchangeCommandsTest, AShortDatabaseIsTheRunTimeError) {
  WriteBytes("SHORT.DAT", std::vector<std::uint8_t>(1000));
  const Outcome out = Quarnel({"--db", "SHORT.DAT", "export", "--csv"});
  EXPECT_EQ(out.status, 100);
  EXPECT_EQ(out.out, "");
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix
  // and leaves the rest of the message open.
  EXPECT_EQ(out.err.rfind("quarnel: Runtime error 100", 0), 0u) << out.err;
}

TEST_F(LaterCommandTest, ExportWarpsOfALaterMapInFieldsOfItsUniverse) {
  // Twelve sectors: fields of three; the plot step of 7 is no complete sector's.
  EXPECT_EQ(LaterText({"export", "--warps"}),
            ":\r\n"
            "1  2  3\r\n"
            "2  1  4\r\n"
            "3  1  4  5\r\n"
            "4  2  3  6\r\n"
            "5  3  6\r\n"
            "6  4  5  7\r\n"
            ":\r\n");
  {
    // The braces destroy the store before the command opens the same file. The one complete sector
    // is set between BeginBatch and CommitBatch, and the other sectors stay incomplete, so a
    // single line is expected.
    sqlite_map::SqliteMapStore map = sqlite_map::SqliteMapStore::Create("wide.db", 20000);
    map.BeginBatch();
    map.SetComplete(19999, std::vector<int>{1, 20000, 300}, sqlite_map::WarpSource::kDump, At(1));
    map.CommitBatch();
  }
  // Text is the fixture's method here, taking a command line, and not the function of the same
  // name that converts bytes.
  const std::string wide = Text({"--db", "wide.db", "export", "--warps"});
  // The number 20000 has five digits, so fields are six characters wide; the five that suit 4000
  // sectors would run 20000 and 300 together. The warps keep the order they were given in.
  EXPECT_EQ(wide, ":\r\n19999 1     20000 300\r\n:\r\n");
}

}  // namespace
}  // namespace quarnel
