// The commands as a player or a script runs them: the built binary in a scratch directory
// holding a catalogue and a small database, its text and its JSON (parsed back and
// compared as values), its exit statuses and what it says on standard error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "capture/capture_fixtures.h"
#include "capture/parse_capture_log.h"
#include "database/database_stats.h"
#include "platform/text_file.h"
#include "run_quarnel.h"
#include "screen/keys.h"
#include "support/database_files.h"
#include "support/scratch_dir.h"
#include "support/terminal_harness.h"

namespace quarnel {
namespace {

using nlohmann::json;
using test::Complete;
using test::Entry;
using test::RunQuarnel;
using test::Seen;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kHint = "Try 'quarnel --help' for more information.\n";

SectorRecord WithWarps(SectorRecord record, std::array<std::int16_t, 7> warps) {
  record.Warps = warps;
  return record;
}

// 1 -> 2, 3; 2 -> 4; 3 -> 4, itself, 1 and 5000; 4 -> 1; 4000 -> 1; 5 seen. Two names
// hold control bytes (1 and 27) and one a letter of code page 437 (130, e with acute).
struct CommandTest : ::testing::Test {
  CommandTest() {
    test::WriteCatalogue({Entry("ALPHA", "Test game", {1, 2, 3, 4})});
    WriteAlpha("ALPHA.DAT");
  }

  static void WriteAlpha(const std::string& file) {
    test::WriteDatabase(file, {{1, WithWarps(Complete(2, "Sol"), {2, 3})},
                               {2, WithWarps(Complete(1,
                                                      "Alpha\x01"
                                                      "Cent"),
                                             {4})},
                               {3, WithWarps(Complete(4, "None"), {4, 3, 1, 5000})},
                               {4, WithWarps(Complete(0, "Rylos"), {1})},
                               {5, Seen(3, "Caf\x82")},
                               {4000, WithWarps(Complete(3, "Edge\x1B"), {1})}});
  }

  test::Ran Run(const std::vector<std::string>& args,
                const std::optional<std::string>& db_env = std::nullopt) const {
    return RunQuarnel(dir.path(), args, db_env);
  }

  // Runs a command that answers: status 0, nothing on standard error.
  std::string Text(const std::vector<std::string>& args) const {
    const test::Ran ran = Run(args);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    return ran.out;
  }

  json Json(std::vector<std::string> args, int status = 0) const {
    args.push_back("--json");
    const test::Ran ran = Run(args);
    EXPECT_EQ(ran.status, status) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.out.back(), '\n') << "one document on a line of its own";
    return json::parse(ran.out);
  }

  test::ScratchWorkDir dir;
};

TEST_F(CommandTest, Catalogue) {
  test::WriteCatalogue(
      {Entry("ALPHA", "Test game", {1, 2, 3, 4}), Entry("BETA", "Caf\x82 run", {0, 0, 120, -1})});
  EXPECT_EQ(Text({"catalogue"}),
            " 1  ALPHA     Test game                      1      2      3      4\n"
            " 2  BETA      Café run                       0      0    120     -1\n");
  EXPECT_EQ(Json({"catalogue"}), json::parse(R"([
    {"slot": 1, "name": "ALPHA", "description": "Test game", "class_counts": [1, 2, 3, 4]},
    {"slot": 2, "name": "BETA", "description": "Café run", "class_counts": [0, 0, 120, -1]}
  ])"));
}

TEST_F(CommandTest, StatsAsThePanelCountsThem) {
  EXPECT_EQ(Text({"stats"}),
            "Port 0                   1\n"
            "Port 1                   1\n"
            "Port 2                   1\n"
            "Port 3                   1\n"
            "Ports Total              4\n"
            "Sectors With Warps       5    0.13%\n"
            "Sectors Without Warps    1    0.03%\n"
            "Sectors Total            6    0.15%\n");
  EXPECT_EQ(Json({"stats"}), json::parse(R"({
    "ports_of_class": [1, 1, 1, 1], "ports_total": 4,
    "with_warps": 5, "without_warps": 1, "total": 6,
    "percent": {"with_warps": "0.13", "without_warps": "0.03", "total": "0.15"}
  })"));
}

TEST_F(CommandTest, StatsPercentagesOfALargerDatabase) {
  std::map<int, SectorRecord> sectors;
  for (int s = 1; s <= 1234; ++s)
    sectors[s] = WithWarps(Complete(static_cast<std::uint8_t>(s % 5), "Port"), {1});
  for (int s = 2001; s <= 2066; ++s) sectors[s] = Seen(1, "Seen");
  test::WriteDatabase("ALPHA.DAT", sectors);
  const json stats = Json({"stats"});
  EXPECT_EQ(stats["ports_of_class"], json::parse("[246, 247, 247, 247]")) << "class 4 is no port";
  EXPECT_EQ(stats["ports_total"], 987);
  EXPECT_EQ(stats["percent"], json::parse(R"({"with_warps": "30.85", "without_warps": "1.65",
                                               "total": "32.50"})"));
}

TEST_F(CommandTest, SectorsByState) {
  const std::string complete =
      "   1  complete  2  2,3                                 Sol\n"
      "   2  complete  1  4                                   Alpha☺Cent\n"
      "   3  complete  -  4,3,1,5000\n"
      "   4  complete  0  1                                   Rylos\n"
      "4000  complete  3  1                                   Edge←\n";
  const std::string seen = "   5  seen      3  -                                   Café\n";
  EXPECT_EQ(Text({"sectors", "--complete"}), complete);
  EXPECT_EQ(Text({"sectors", "--seen"}), seen);
  const std::string all = Text({"sectors"});
  EXPECT_EQ(all, complete.substr(0, complete.find("4000")) + seen +
                     complete.substr(complete.find("4000")));
  const std::string unknown = Text({"sectors", "--unknown"});
  EXPECT_THAT(unknown, StartsWith("   6  unknown   -  -\n   7  unknown   -  -\n"));
  EXPECT_EQ(std::count(unknown.begin(), unknown.end(), '\n'), kSectorCount - 6);

  EXPECT_EQ(Json({"sectors"}), json::parse(R"([
    {"sector": 1, "state": "complete", "port": {"name": "Sol", "class": 2}, "warps": [2, 3]},
    {"sector": 2, "state": "complete", "port": {"name": "Alpha☺Cent", "class": 1}, "warps": [4]},
    {"sector": 3, "state": "complete", "port": null, "warps": [4, 3, 1, 5000]},
    {"sector": 4, "state": "complete", "port": {"name": "Rylos", "class": 0}, "warps": [1]},
    {"sector": 5, "state": "seen", "port": {"name": "Café", "class": 3}, "warps": []},
    {"sector": 4000, "state": "complete", "port": {"name": "Edge←", "class": 3}, "warps": [1]}
  ])"));
  const json unknown_json = Json({"sectors", "--unknown"});
  ASSERT_EQ(unknown_json.size(), static_cast<std::size_t>(kSectorCount - 6));
  EXPECT_EQ(unknown_json[0], json::parse(R"({"sector": 6, "state": "unknown", "port": null,
                                             "warps": []})"));
}

TEST_F(CommandTest, SectorReports) {
  EXPECT_EQ(Text({"sector", "1", "3", "5"}),
            "Sector 1\n"
            "  State:    complete\n"
            "  Port:     2 Sol\n"
            "  Warps:    2 3\n"
            "  Warps in: 3 4 4000\n"
            "  One-way:  2\n"
            "\n"
            "Sector 3\n"
            "  State:    complete\n"
            "  Port:     none\n"
            "  Warps:    4 3 1 5000\n"
            "  Warps in: 1\n"
            "  One-way:  4\n"
            "\n"
            "Sector 5\n"
            "  State:    seen\n"
            "  Port:     3 Café\n"
            "  Warps:    none\n"
            "  Warps in: none\n"
            "  One-way:  none\n");
  EXPECT_EQ(Json({"sector", "4", "2"}), json::parse(R"([
    {"sector": 4, "state": "complete", "port": {"name": "Rylos", "class": 0}, "warps": [1],
     "warps_in": [2, 3], "one_way": [1]},
    {"sector": 2, "state": "complete", "port": {"name": "Alpha☺Cent", "class": 1},
     "warps": [4], "warps_in": [1], "one_way": [4]}
  ])"));
}

TEST_F(CommandTest, Path) {
  EXPECT_EQ(Text({"path", "1", "4"}), "1 > 2 > 4 (2 hops)\n");
  EXPECT_EQ(Text({"path", "4000", "2"}), "4000 > 1 > 2 (2 hops)\n");
  EXPECT_EQ(Text({"path", "3", "1"}), "3 > 1 (1 hop)\n");
  EXPECT_EQ(Text({"path", "5", "5"}), "5 (0 hops)\n");
  EXPECT_EQ(Text({"path", "1", "4", "--avoid", "2"}), "1 > 3 > 4 (2 hops)\n");
  EXPECT_EQ(Text({"path", "1", "4", "--all"}), "1 > 2 > 4 (2 hops)\n1 > 3 > 4 (2 hops)\n");
  EXPECT_EQ(Text({"path", "1", "4", "--all", "--avoid", "3", "--avoid", "7-9"}),
            "1 > 2 > 4 (2 hops)\n");
  EXPECT_EQ(Json({"path", "1", "4"}),
            json::parse(R"({"from": 1, "to": 4, "hops": 2, "paths": [[1, 2, 4]]})"));
  EXPECT_EQ(Json({"path", "1", "4", "--all"}),
            json::parse(R"({"from": 1, "to": 4, "hops": 2, "paths": [[1, 2, 4], [1, 3, 4]],
                            "stopped": false})"));
  EXPECT_EQ(Json({"path", "5", "5"}),
            json::parse(R"({"from": 5, "to": 5, "hops": 0, "paths": [[5]]})"));
}

TEST_F(CommandTest, NoPathIsStatusOne) {
  const test::Ran ran = Run({"path", "1", "5"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err, "quarnel: no known path from 1 to 5\n");
  EXPECT_EQ(Json({"path", "1", "4", "--avoid", "2-3"}, 1),
            json::parse(R"({"from": 1, "to": 4, "hops": null, "paths": []})"));
  EXPECT_EQ(Json({"path", "2", "5", "--all"}, 1),
            json::parse(R"({"from": 2, "to": 5, "hops": null, "paths": [], "stopped": false})"));
}

TEST_F(CommandTest, Nearest) {
  // 3 has no port itself; 4 and 1 are one hop away, and 1 comes first.
  EXPECT_EQ(Text({"nearest", "3", "--port"}),
            "   1  1 hop    3 > 1\n"
            "   4  1 hop    3 > 4\n"
            "   2  2 hops   3 > 1 > 2\n");
  EXPECT_EQ(Text({"nearest", "4", "--class", "2", "--count", "1"}), "   1  1 hop    4 > 1\n");
  EXPECT_EQ(Text({"nearest", "1", "--port", "--count", "2", "--avoid", "2"}),
            "   1  0 hops   1\n"
            "   4  2 hops   1 > 3 > 4\n");
  EXPECT_EQ(Json({"nearest", "2", "--class", "0"}),
            json::parse(R"([{"sector": 4, "hops": 1, "path": [2, 4]}])"));
  EXPECT_EQ(Json({"nearest", "4000", "--port", "--count", "3"}), json::parse(R"([
    {"sector": 4000, "hops": 0, "path": [4000]},
    {"sector": 1, "hops": 1, "path": [4000, 1]},
    {"sector": 2, "hops": 2, "path": [4000, 1, 2]}
  ])"));
}

TEST_F(CommandTest, NearestUnexploredAndNothingNear) {
  // 2's warp to 4 is known, and 4 leads back into the known part only.
  test::WriteDatabase("ALPHA.DAT", {{1, WithWarps(Complete(2, "Sol"), {2, 9})},
                                    {2, WithWarps(Complete(1, "Ore"), {1, 7})},
                                    {9, Seen(1, "Far")}});
  EXPECT_EQ(Text({"nearest", "1", "--unexplored"}),
            "   9  1 hop    1 > 9\n"
            "   7  2 hops   1 > 2 > 7\n");
  const test::Ran ran = Run({"nearest", "1", "--class", "3"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err, "quarnel: nothing of that kind within known reach\n");
  EXPECT_EQ(Json({"nearest", "1", "--class", "3"}, 1), json::array());
}

TEST_F(CommandTest, DeadEnds) {
  EXPECT_EQ(Text({"deadends"}),
            "   2     4\n"
            "   4     1\n"
            "4000     1\n");
  EXPECT_EQ(Json({"deadends"}), json::parse(R"([{"sector": 2, "warp": 4}, {"sector": 4,
                                              "warp": 1}, {"sector": 4000, "warp": 1}])"));
}

TEST_F(CommandTest, HelpListsTheCommandsAndExplainsEachWithAnExample) {
  const std::string help = Text({"--help"});
  for (const char* command :
       {"catalogue", "stats", "analyse", "sectors", "sector", "path", "nearest", "deadends"})
    EXPECT_THAT(help, HasSubstr("\n  " + std::string(command))) << help;
  for (const char* command :
       {"catalogue", "stats", "analyse", "sectors", "sector", "path", "nearest", "deadends"}) {
    const std::string one = Text({command, "--help"});
    EXPECT_THAT(one, HasSubstr("Usage: quarnel " + std::string(command))) << one;
    EXPECT_THAT(one, HasSubstr("\n  quarnel ")) << "an example\n" << one;
    EXPECT_THAT(one, HasSubstr("--json")) << one;
  }
  EXPECT_EQ(Text({"--version"}), "Quarnel .o11\n");
}

// --- usage errors ----------------------------------------------------------------------

struct UsageCase {
  std::vector<std::string> args;
  const char* message;
};

const UsageCase kUsageCases[] = {
    {{"frobnicate"}, "unknown command 'frobnicate'"},
    {{"--db"}, "--db: 1 required TEXT missing"},
    {{"--db", "ALPHA"}, "no command given"},
    {{"stats", "--bogus"}, "The following argument was not expected: --bogus"},
    {{"stats", "extra"}, "The following argument was not expected: extra"},
    {{"--db", "GAMMA", "stats"}, "no database 'GAMMA' in the catalogue (ALPHA)"},
    {{"sector"}, "N is required"},
    {{"sector", "1", "4001"}, "N: Value 4001 not in range 1 to 4000"},
    {{"sector", "0"}, "N: Value 0 not in range 1 to 4000"},
    {{"sectors", "--seen", "--unknown"}, "--seen excludes --unknown"},
    {{"path", "1"}, "TO is required"},
    {{"path", "0", "5"}, "FROM: Value 0 not in range 1 to 4000"},
    {{"path", "1", "4001"}, "TO: Value 4001 not in range 1 to 4000"},
    {{"path", "x", "4"}, "FROM: Value x not in range 1 to 4000"},
    {{"path", "1", "4", "--avoid", "4"}, "--avoid holds TO (4)"},
    {{"path", "1", "4", "--avoid", "9,1-2"}, "--avoid holds FROM (1)"},
    {{"path", "1", "4", "--avoid", "12,x"}, "--avoid: 'x' is not a sector or a range"},
    {{"path", "1", "4", "--avoid", "9-4001"}, "--avoid: sector 4001 is outside 1 to 4000"},
    {{"path", "1", "4", "--avoid", "9-7"}, "--avoid: the range 9-7 runs backwards"},
    {{"nearest", "1"}, "nearest needs one of --unexplored, --class C or --port"},
    {{"nearest", "1", "--class", "4"}, "--class: Value 4 not in range 0 to 3"},
    {{"nearest", "1", "--port", "--unexplored"}, "--unexplored excludes --port"},
    {{"nearest", "1", "--port", "--count", "0"}, "--count: Value 0 not in range 1 to 4000"},
    {{"nearest", "1", "--port", "--avoid", "1"}, "--avoid holds FROM (1)"},
    {{"nearest", "4001", "--port"}, "FROM: Value 4001 not in range 1 to 4000"},
    {{"analyse"}, "LOG is required"},
    // A control byte typed on the command line is shown, never sent to the terminal.
    {{"--db", "A\x1B[2J", "stats"}, "no database 'A\\x1B[2J' in the catalogue (ALPHA)"},
};

TEST_F(CommandTest, UsageErrorsAreStatusTwoWithOneLineAndAHint) {
  for (const UsageCase& c : kUsageCases) {
    const test::Ran ran = Run(c.args);
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(ran.status, 2) << shown;
    EXPECT_EQ(ran.out, "") << shown;
    EXPECT_EQ(ran.err, "quarnel: " + std::string(c.message) + "\n" + kHint) << shown;
  }
}

// --- choosing the database -------------------------------------------------------------

TEST_F(CommandTest, SeveralDatabasesNeedDbOrQuarnelDb) {
  test::WriteCatalogue({Entry("ALPHA", "Test game"), Entry("BETA", "Other")});
  test::WriteDatabase("BETA.DAT", {{7, WithWarps(Complete(1, "Beta"), {8})}});

  const test::Ran several = Run({"deadends"});
  EXPECT_EQ(several.status, 2);
  EXPECT_EQ(several.out, "");
  EXPECT_EQ(several.err,
            "quarnel: several databases in the catalogue (ALPHA, BETA); choose one with --db "
            "NAME\n" +
                std::string(kHint));

  const std::string beta = "   7     8\n";
  EXPECT_EQ(Run({"--db", "beta", "deadends"}).out, beta) << "names compare in capitals";
  EXPECT_EQ(Run({"deadends", "--db", "BETA"}).out, beta) << "--db after the command";
  EXPECT_EQ(Run({"deadends"}, "BETA").out, beta) << "QUARNEL_DB";
  EXPECT_EQ(Run({"--db", "ALPHA", "deadends"}, "BETA").out, "   2     4\n   4     1\n4000     1\n")
      << "--db wins over QUARNEL_DB";
  EXPECT_EQ(Run({"--db", "BETA.DAT", "deadends"}).out, beta) << "a file name";
  EXPECT_EQ(Run({"--db", "./beta.dat", "deadends"}).status, 2) << "a path is taken as it is";
  const test::Ran unknown = Run({"deadends"}, "GAMMA");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err,
            "quarnel: no database 'GAMMA' in the catalogue (ALPHA, BETA)\n" + std::string(kHint));
}

TEST_F(CommandTest, ADatabaseFileOutsideTheCatalogue) {
  std::filesystem::create_directory("games");
  WriteAlpha("games/old.dat");
  std::filesystem::remove(kCatalogueFileName);
  EXPECT_EQ(Run({"--db", "games/old.dat", "path", "1", "4"}).out, "1 > 2 > 4 (2 hops)\n");
  const test::Ran missing = Run({"deadends"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "quarnel: no catalogue MapRef.Dat in this directory; name a database file with --db\n" +
                std::string(kHint));
  const test::Ran no_catalogue = Run({"catalogue"});
  EXPECT_EQ(no_catalogue.status, 2);
  EXPECT_EQ(no_catalogue.err,
            "quarnel: no catalogue MapRef.Dat in this directory\n" + std::string(kHint));
}

TEST_F(CommandTest, FileErrorsAreTheRuntimeErrorReport) {
  std::vector<std::uint8_t> bytes = test::ReadBytes("ALPHA.DAT");
  bytes.resize(bytes.size() - kSectorRecordSize);
  test::WriteBytes("ALPHA.DAT", bytes);
  for (const char* command : {"stats", "sectors", "deadends"}) {
    const test::Ran ran = Run({command});
    EXPECT_EQ(ran.status, 100) << command;
    EXPECT_EQ(ran.out, "") << command;
    EXPECT_EQ(ran.err, "Runtime error 100: Disk read error (ALPHA.DAT)\n") << command;
  }
  const test::Ran missing = Run({"--db", "NOPE.DAT", "stats"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "Runtime error 2: File not found (NOPE.DAT)\n");
  test::WriteBytes(kCatalogueFileName, std::vector<std::uint8_t>(300));
  const test::Ran short_catalogue = Run({"catalogue"});
  EXPECT_EQ(short_catalogue.status, 100);
  EXPECT_EQ(short_catalogue.err, "Runtime error 100: Disk read error (MapRef.Dat)\n");
}

// --- analyse ---------------------------------------------------------------------------

std::string LogBytes() {
  using test::Display;
  return test::CrLf(test::Join({
      Display(10, "Port   : Alpha Cent, Class (BSB) 2", "11, 12, 13"),
      Display(11, "Port   : None", "10"),
      Display(12, "Port   : Seen Port, Class 1", " ", /*planet=*/true),
      Display(1, "Port   : Changed, Class 3", "99"),  // complete: left as it is
      {"Command [TL=00:00:01]:[10] (?=Help)? :"},
      Display(4001, "Port   : Too Far, Class 1", "5"),
  }));
}

// The same log through the analysis window on a scripted terminal, over a copy of the same
// database: the file the window leaves behind.
std::string WindowResult(const std::string& database, const std::string& log) {
  test::ScratchDir scratch;
  test::WidgetsHarness<> harness;
  Session session{harness.screen, harness.w};
  scratch.Write("MAP.DAT", database);
  session.Database.Open(scratch.File("MAP.DAT"));
  TextFile text;
  text.Open(scratch.Write("cap.log", log));
  harness.term.Key(keys::Enter);
  ParseCaptureLog(session, text, "cap.log");
  session.Database.Close();
  return scratch.Read("MAP.DAT");
}

std::string FileText(const std::string& name) {
  const std::vector<std::uint8_t> bytes = test::ReadBytes(name);
  return {bytes.begin(), bytes.end()};
}

void WriteText(const std::string& name, const std::string& text) {
  test::WriteBytes(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Completes sector 12, which the first log saw without its warps.
std::string SecondLogBytes() {
  return test::CrLf(test::Display(12, "Port   : Seen Port, Class 1", "10", /*planet=*/true));
}

TEST_F(CommandTest, AnalyseWritesWhatTheAnalysisWindowWrites) {
  const std::string database = FileText("ALPHA.DAT");
  WriteText("cap.log", LogBytes());

  const test::Ran ran = Run({"analyse", "cap.log"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "") << "no progress line when standard error is no terminal";
  EXPECT_NE(FileText("ALPHA.DAT"), database);
  EXPECT_EQ(FileText("ALPHA.DAT"), WindowResult(database, LogBytes()));
  EXPECT_EQ(ran.out,
            "cap.log\n"
            "  Port 0                           0\n"
            "  Port 1                           0\n"
            "  Port 2                           1\n"
            "  Port 3                           0\n"
            "  Total                            1\n"
            "  Sectors With All Info            2\n"
            "  Sectors With Not All Info        1\n"
            "  Sectors Found Total              3\n"
            "  Lines Parsed                    37\n");
}

TEST_F(CommandTest, AnalyseSeveralLogsAsJson) {
  const std::string database = FileText("ALPHA.DAT");
  WriteText("a.log", LogBytes());
  WriteText("b.log", SecondLogBytes());
  EXPECT_EQ(Json({"analyse", "a.log", "b.log"}), json::parse(R"([
    {"log": "a.log", "ports_of_class": [0, 0, 1, 0], "classified_total": 1,
     "with_all_info": 2, "with_not_all_info": 1, "found_total": 3, "lines": 37,
     "sector_lines": 5, "complete_sector_lines": 1, "later_game_sector_lines": 0, "note": null},
    {"log": "b.log", "ports_of_class": [0, 1, 0, 0], "classified_total": 1,
     "with_all_info": 1, "with_not_all_info": 0, "found_total": 1, "lines": 8,
     "sector_lines": 1, "complete_sector_lines": 0, "later_game_sector_lines": 0, "note": null}
  ])"));
  EXPECT_EQ(FileText("ALPHA.DAT"),
            WindowResult(WindowResult(database, LogBytes()), SecondLogBytes()));
}

// A log's name is bytes from the file system: shown with its control bytes escaped in the
// text, and with the bytes that are no UTF-8 replaced in the JSON.
TEST_F(CommandTest, ALogNameThatIsNoTextStaysSafe) {
  const std::string name = "bad\xFF\x1B.log";
  WriteText(name, SecondLogBytes());
  EXPECT_THAT(Text({"analyse", name}), StartsWith("bad\\xFF\\x1B.log\n"));
  WriteText(name, SecondLogBytes());
  EXPECT_EQ(Json({"analyse", name})[0]["log"],
            "bad\xEF\xBF\xBD\x1B"
            ".log");
}

// Two displays as the later game lays them out: no number in columns 8..11.
std::string LaterGameLogBytes() {
  return test::CrLf({"Command [TL=00:00:01]:[190] (?=Help)? : D", "",
                     "Sector  : 190 in uncharted space.", "Ports   : Vega, Class 2 (BSB)",
                     "Warps to Sector(s) :  45 - 67 - 300", "",
                     "Sector  : 1,045 in The Federation.", "Sector  : 45 in The Federation.",
                     "Warps to Sector(s) :  190", ""});
}

TEST_F(CommandTest, ALogWithoutADisplaySaysWhatItSaw) {
  const std::string database = FileText("ALPHA.DAT");
  const struct {
    std::string log, bytes, note;
  } cases[] = {
      {"later.log", LaterGameLogBytes(),
       "no sector display found in later.log (10 lines); 2 lines look like the later game's "
       "sector display (\"Sector  : 190 in ...\"), which this database cannot read"},
      {"quiet.log", test::CrLf({"Command [TL=00:00:01]:[1] (?=Help)? :", "<Move>", "Docking..."}),
       "no sector display found in quiet.log (3 lines); the log holds no line with \"Sector\""},
      {"other.log", test::CrLf({"Warping to Sector 45", "Sector"}),
       "no sector display found in other.log (2 lines); 2 lines hold \"Sector\", none laid out "
       "as a sector display"},
  };
  for (const auto& c : cases) {
    WriteText(c.log, c.bytes);
    const test::Ran ran = Run({"analyse", c.log});
    EXPECT_EQ(ran.status, 0) << "the log was read";
    EXPECT_THAT(ran.out, StartsWith(c.log + "\n"));
    EXPECT_EQ(ran.err, "quarnel: " + c.note + "\n");

    const test::Ran json_run = Run({"analyse", "--json", c.log});
    EXPECT_EQ(json_run.status, 0);
    const json answer = json::parse(json_run.out)[0];
    EXPECT_EQ(answer["note"], c.note);
    EXPECT_EQ(answer["found_total"], 0);
    EXPECT_EQ(json_run.err, "quarnel: " + c.note + "\n");
  }
  const json later = json::parse(Run({"analyse", "--json", "later.log"}).out)[0];
  EXPECT_EQ(later["sector_lines"], 5);
  EXPECT_EQ(later["later_game_sector_lines"], 2);
  EXPECT_EQ(FileText("ALPHA.DAT"), database) << "nothing was merged";
}

TEST_F(CommandTest, ALogThatCannotBeReadEndsTheRunAndEarlierLogsStayMerged) {
  const std::string database = FileText("ALPHA.DAT");
  WriteText("a.log", LogBytes());
  WriteText("b.log", SecondLogBytes());
  const test::Ran ran = Run({"analyse", "a.log", "missing.log", "b.log"});
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.err, "Runtime error 2: File not found (missing.log)\n");
  EXPECT_THAT(ran.out, StartsWith("a.log\n")) << "the totals of the log that was merged";
  EXPECT_EQ(FileText("ALPHA.DAT"), WindowResult(database, LogBytes()));

  const test::Ran json_run = Run({"analyse", "--json", "b.log", "missing.log"});
  EXPECT_EQ(json_run.status, 2);
  EXPECT_EQ(json_run.out, "") << "no document for a run that failed";
}

}  // namespace
}  // namespace quarnel
