// export, import and map as a user types them, run in a scratch directory: the files they
// write, what they print, their exit statuses, and that an import writes nothing for a bad
// file and otherwise changes the database in place, record by record.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "commands/map_graph.h"
#include "commands/sector_export.h"
#include "commands/warp_data.h"
#include "map/map_selection.h"
#include "support/database_files.h"
#include "support/scratch_dir.h"
#include "support/universe.h"

namespace quarnel {
namespace {

using test::Complete;
using test::DirectoryNames;
using test::Entry;
using test::ReadBytes;
using test::Seen;
using test::WriteBytes;
using test::WriteCatalogue;
using test::WriteDatabase;

struct Outcome {
  int status;
  std::string out, err;
};

Outcome Quarnel(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "quarnel");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = RunCommandLine(static_cast<int>(argv.size()), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  return {status, std::move(out), std::move(err)};
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

SectorRecord CompleteWith(std::uint8_t port_class, const std::string& name,
                          std::array<std::int16_t, 7> warps) {
  SectorRecord record = Complete(port_class, name);
  record.Warps = warps;
  return record;
}

const std::map<int, SectorRecord> kSectors = {
    {1, CompleteWith(0, "Sol", {2, 3, 4, 5, 6, 7, 8})},
    {2, CompleteWith(1, "Zeta \"Q\", \x01", {1, 3, 0, 0, 0, 0, 0})},
    {3, CompleteWith(4, "None", {1, 2, 0, 0, 0, 0, 0})},
    {4, Seen(3, "Rigel")},
    {4000, CompleteWith(2, "Edge", {3999, 0, 4001, 1, 0, 0, 0})},
};

std::vector<SectorView> TableOf(const std::map<int, SectorRecord>& sectors) {
  test::SectorTable table(kSectorCount, BlankSectorRecord());
  for (const auto& [sector, record] : sectors) table[static_cast<std::size_t>(sector - 1)] = record;
  return test::ViewsOf(table);
}

class ExchangeCommandsTest : public testing::Test {
 protected:
  test::ScratchWorkDir dir;
};

// ---- export ----------------------------------------------------------------------------

struct ExportCase {
  const char* flag;
  std::string (*expected)(std::span<const SectorView>);
  friend void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.flag; }
};

std::string JsonOf(std::span<const SectorView> records) {
  const JsonString text = SectorsJsonText(records);
  return {text.begin(), text.end()};
}

std::string DotOf(std::span<const SectorView> records) {
  const KnownGraph graph(records);
  return MapDotText(BuildMapGraph(records, graph, WholeMapSelection(graph)));
}

class ExportFormatsTest : public ExchangeCommandsTest,
                          public testing::WithParamInterface<ExportCase> {};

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

INSTANTIATE_TEST_SUITE_P(Formats, ExportFormatsTest,
                         testing::Values(ExportCase{"--warps", WarpDataText},
                                         ExportCase{"--json", JsonOf},
                                         ExportCase{"--csv", SectorsCsvText},
                                         ExportCase{"--dot", DotOf}),
                         [](const testing::TestParamInfo<ExportCase>& param_info) {
                           return std::string(param_info.param.flag + 2);
                         });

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
  const char* message;
  friend void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }
};

class ExchangeUsageTest : public ExchangeCommandsTest,
                          public testing::WithParamInterface<UsageCase> {};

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
  EXPECT_EQ(Quarnel({"export", "--warps"}).out, WarpDataText(TableOf(kSectors)));
}

TEST_F(ExchangeCommandsTest, AShortDatabaseIsTheRunTimeError) {
  WriteBytes("SHORT.DAT", std::vector<std::uint8_t>(1000));
  const Outcome out = Quarnel({"--db", "SHORT.DAT", "export", "--csv"});
  EXPECT_EQ(out.status, 100);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err.rfind("quarnel: Runtime error 100", 0), 0u) << out.err;
}

// ---- import ----------------------------------------------------------------------------

TEST_F(ExchangeCommandsTest, ImportStopsAtABadLineBeforeWritingAnything) {
  WriteDatabase("ALPHA.DAT", {});
  const std::vector<std::uint8_t> before = ReadBytes("ALPHA.DAT");
  WriteBytes("warps.txt", {':', '\r', '\n', '1', ' ', '2', '\r', '\n', 'x', ' ', '3', '\r', '\n'});

  const Outcome out = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", "warps.txt"});

  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err,
            "quarnel: warps.txt: line 3 does not begin with a sector number from 1 to 4000; "
            "nothing was imported\n");
  EXPECT_EQ(ReadBytes("ALPHA.DAT"), before);
}

TEST_F(ExchangeCommandsTest, ImportMissingFileIsTheRunTimeError) {
  WriteDatabase("ALPHA.DAT", {});
  const Outcome out = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", "missing.txt"});
  EXPECT_EQ(out.status, 2);
  EXPECT_EQ(out.err, "quarnel: Runtime error 2: File not found (missing.txt)\n");
}

TEST_F(ExchangeCommandsTest, ImportRefusesWhatIsNoFileAtOnce) {
  WriteDatabase("ALPHA.DAT", {});
  ASSERT_EQ(mkfifo("warps.fifo", 0600), 0);  // no writer: opening it must not wait
  std::filesystem::create_directory("folder");
  for (const std::string name : {"/dev/zero", "warps.fifo", "folder"}) {
    const Outcome out = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", name});
    EXPECT_EQ(out.status, 5) << name;
    EXPECT_EQ(out.err, "quarnel: Runtime error 5: File access denied (" + name + ")\n");
  }
}

TEST_F(ExchangeCommandsTest, ImportRefusesAWarpAboveTheDatabasesSectorsWritingNothing) {
  WriteDatabase("ALPHA.DAT", {});
  const std::vector<std::uint8_t> before = ReadBytes("ALPHA.DAT");
  const std::string text = ":\r\n1 2\r\n9    2    10   219  3872 4346\r\n:\r\n";
  WriteBytes("warps.txt", {text.begin(), text.end()});
  const Outcome out = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", "warps.txt"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err,
            "quarnel: warps.txt: line 3 has a warp above 4000 (4346); nothing was imported\n");
  EXPECT_EQ(ReadBytes("ALPHA.DAT"), before);
}

TEST_F(ExchangeCommandsTest, ImportPassesOverAComputerPortReport) {
  WriteDatabase("ALPHA.DAT", {});
  const std::string text = "    5 - 2160 100% - 2860 100%   2600 100%\r\n7 8\r\n";
  WriteBytes("warps.txt", {text.begin(), text.end()});
  const Outcome out = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", "warps.txt"});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, "1 sector became complete, 1 line skipped\n");
  EXPECT_FALSE(IsComplete(test::ReadSector("ALPHA.DAT", 5)));
  EXPECT_TRUE(IsComplete(test::ReadSector("ALPHA.DAT", 7)));
}

TEST_F(ExchangeCommandsTest, ImportShowsTheFileNameWithItsControlBytesEscaped) {
  WriteDatabase("ALPHA.DAT", {});
  const std::string name = "w\x1B]0;owned\x07.txt";
  WriteBytes(name, {'x', '\n'});
  const Outcome bad = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", name});
  EXPECT_EQ(bad.err,
            "quarnel: w\\x1B]0;owned\\x07.txt: line 1 does not begin with a sector number from 1 "
            "to 4000; nothing was imported\n");
  std::filesystem::remove(name);
  const Outcome missing = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", name});
  EXPECT_EQ(missing.err, "quarnel: Runtime error 2: File not found (w\\x1B]0;owned\\x07.txt)\n");
}

const char kTeammateWarps[] =
    ":\r\n"
    "1    7    8\r\n"  // complete here: left alone
    "4    1    9    0\r\n"
    "\r\n"
    "5    6\r\n"
    "6    0    x\r\n"  // no usable warp
    ": ENDINTERROG\r\n";

TEST_F(ExchangeCommandsTest, ImportCompletesSectorsInPlaceAndCounts) {
  WriteDatabase("ALPHA.DAT", kSectors);
  std::filesystem::create_hard_link("ALPHA.DAT", "same-file.DAT");
  std::vector<std::uint8_t> expected = ReadBytes("ALPHA.DAT");
  const std::string text = kTeammateWarps;
  WriteBytes("warps.txt", {text.begin(), text.end()});

  const Outcome out = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", "warps.txt"});

  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, "2 sectors became complete, 5 lines skipped\n");
  // Sector 4 keeps its port bytes and takes AllInfo and the warps; sector 5 likewise from
  // a blank record; nothing else changes.
  const auto patch = [&expected](int sector, std::array<std::int16_t, 7> warps) {
    const std::size_t at = static_cast<std::size_t>(sector - 1) * kSectorRecordSize;
    expected[at + 17] = 1;
    for (std::size_t k = 0; k < warps.size(); ++k) {
      expected[at + 18 + 2 * k] = static_cast<std::uint8_t>(warps[k] & 0xFF);
      expected[at + 19 + 2 * k] = static_cast<std::uint8_t>(warps[k] >> 8);
    }
  };
  patch(4, {1, 9, 0, 0, 0, 0, 0});
  patch(5, {6, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(ReadBytes("ALPHA.DAT"), expected);
  EXPECT_EQ(ReadBytes("same-file.DAT"), expected);  // the same file, written in place
}

TEST_F(ExchangeCommandsTest, ImportAnswersInJson) {
  WriteDatabase("ALPHA.DAT", kSectors);
  const std::string text = kTeammateWarps;
  WriteBytes("warps.txt", {text.begin(), text.end()});
  const Outcome out = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", "warps.txt", "--json"});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(nlohmann::json::parse(out.out),
            nlohmann::json::parse(R"({"completed":2,"skipped":5})"));
}

TEST_F(ExchangeCommandsTest, ExportedWarpsImportIntoABlankDatabase) {
  WriteDatabase("ALPHA.DAT", kSectors);
  WriteDatabase("BLANK.DAT", {});
  ASSERT_EQ(Quarnel({"--db", "ALPHA.DAT", "export", "--warps", "-o", "alpha.txt"}).status, 0);

  const Outcome out = Quarnel({"--db", "BLANK.DAT", "import", "--warps", "alpha.txt"});

  EXPECT_EQ(out.out, "4 sectors became complete, 2 lines skipped\n");
  for (const auto& [sector, record] : kSectors) {
    SCOPED_TRACE("sector " + std::to_string(sector));
    const SectorRecord imported = test::ReadSector("BLANK.DAT", sector);
    EXPECT_EQ(IsComplete(imported), IsComplete(record));
    if (!IsComplete(record)) continue;
    std::array<std::int16_t, 7> six{};
    std::size_t n = 0;
    for (const std::int16_t warp : record.Warps)
      if (warp >= 1 && warp <= kSectorCount && n < 6) six[n++] = warp;
    EXPECT_EQ(imported.Warps, six);
  }
}

// ---- map -------------------------------------------------------------------------------

TEST_F(ExchangeCommandsTest, MapWithoutAKnownPathWritesNothing) {
  WriteDatabase("ALPHA.DAT", kSectors);
  const Outcome out = Quarnel({"--db", "ALPHA.DAT", "map", "-o", "trip.svg", "--path", "4", "1"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, "quarnel: no known path from 4 to 1; no picture written\n");
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"ALPHA.DAT"}));
}

TEST_F(ExchangeCommandsTest, MapAvoidingTheOnlyWayWritesNothing) {
  WriteDatabase("ALPHA.DAT", kSectors);
  const Outcome out =
      Quarnel({"--db", "ALPHA.DAT", "map", "-o", "trip.dot", "--path", "3", "1", "--avoid", "2"});
  EXPECT_EQ(out.status, 0) << out.err;  // 3 -> 1 directly
  const Outcome none = Quarnel(
      {"--db", "ALPHA.DAT", "map", "-o", "none.dot", "--path", "2", "3", "--avoid", "1,4000"});
  EXPECT_EQ(none.status, 0) << none.err;  // 2 -> 3 directly
  const Outcome blocked = Quarnel(
      {"--db", "ALPHA.DAT", "map", "-o", "blocked.dot", "--path", "4000", "2", "--avoid", "1,3"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.err,
            "quarnel: no known path from 4000 to 2 that avoids the sectors given; no picture "
            "written\n");
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"ALPHA.DAT", "none.dot", "trip.dot"}));
}

// Without -o, or with -o -, the picture goes to standard output, byte for byte what the
// file would hold. (SVG and PNG there are drawn by Graphviz, which the end-to-end test runs.)
TEST_F(ExchangeCommandsTest, MapToStandardOutput) {
  WriteDatabase("ALPHA.DAT", kSectors);
  ASSERT_EQ(Quarnel({"--db", "ALPHA.DAT", "map", "-o", "trip.dot", "--path", "4000", "3"}).status,
            0);
  const std::string dot = Text(ReadBytes("trip.dot"));
  for (const char* output : {"", "-"}) {
    std::vector<std::string> arguments = {"--db", "ALPHA.DAT", "map",      "--path",
                                          "4000", "3",         "--format", "DOT"};
    if (*output != '\0') arguments.insert(arguments.end(), {"-o", output});
    const Outcome out = Quarnel(arguments);
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, dot);
  }
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"ALPHA.DAT", "trip.dot"}));
}

// --format names the picture's kind when the name has no ending of its own.
TEST_F(ExchangeCommandsTest, MapFormatForAFileWithoutAnEnding) {
  WriteDatabase("ALPHA.DAT", kSectors);
  const std::vector<SectorView> table = TableOf(kSectors);
  const KnownGraph graph(table);
  ASSERT_EQ(Quarnel({"--db", "ALPHA.DAT", "map", "-o", "picture", "--format", "dot"}).status, 0);
  EXPECT_EQ(Text(ReadBytes("picture")),
            MapDotText(BuildMapGraph(table, graph, WholeMapSelection(graph))));
}

TEST_F(ExchangeCommandsTest, MapAsDotIsTheGraphOfThePicture) {
  WriteDatabase("ALPHA.DAT", kSectors);
  const std::vector<SectorView> table = TableOf(kSectors);
  const KnownGraph graph(table);

  ASSERT_EQ(Quarnel({"--db", "ALPHA.DAT", "map", "-o", "near.DOT", "--around", "2", "--depth", "1"})
                .status,
            0);
  EXPECT_EQ(Text(ReadBytes("near.DOT")),
            MapDotText(BuildMapGraph(table, graph, AroundSelection(graph, 2, 1))));

  ASSERT_EQ(Quarnel({"--db", "ALPHA.DAT", "map", "-o", "trip.dot", "--path", "4000", "3"}).status,
            0);
  EXPECT_EQ(Text(ReadBytes("trip.dot")),
            MapDotText(BuildMapGraph(table, graph, *PathSelection(graph, 4000, 3))));
}

}  // namespace
}  // namespace quarnel
