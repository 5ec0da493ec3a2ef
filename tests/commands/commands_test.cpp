// The commands as a player or a script runs them: the built binary in a scratch directory
// holding a catalogue and a small database, its text and its JSON (parsed back and
// compared as values), its exit statuses and what it says on standard error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/parse_capture_log.h"
#include "capture/capture_fixtures.h"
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
    "percent": {"with_warps": 0.13, "without_warps": 0.03, "total": 0.15}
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
  EXPECT_EQ(stats["percent"], json::parse(R"({"with_warps": 30.85, "without_warps": 1.65,
                                               "total": 32.5})"));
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

TEST_F(CommandTest, NoPathIsStatusOneAndSaysWhyWhereTheMapShowsIt) {
  const struct {
    std::vector<std::string> args;
    const char* note;
  } cases[] = {
      {{"path", "1", "5"}, "no known path from 1 to 5 (no known warp leads into 5)"},
      {{"path", "5", "1"},
       "no known path from 5 to 1 (sector 5 is seen only: its warps are not known)"},
      {{"path", "6", "1"},
       "no known path from 6 to 1 (sector 6 was never seen: its warps are not known)"},
      {{"path", "1", "4", "--avoid", "2-3"}, "no known path from 1 to 4 (sector 2 is avoided)"},
      {{"path", "4000", "3", "--avoid", "1"}, "no known path from 4000 to 3 (sector 1 is avoided)"},
  };
  for (const auto& c : cases) {
    const test::Ran ran = Run(c.args);
    EXPECT_EQ(ran.status, 1) << c.note;
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "quarnel: " + std::string(c.note) + "\n");
  }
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
  const char* command;  // the command whose --help the hint names; "" for the program's
};

const UsageCase kUsageCases[] = {
    {{"frobnicate"}, "unknown command 'frobnicate'", ""},
    {{"neares", "1"}, "unknown command 'neares'; did you mean 'nearest'?", ""},
    {{"--frobnicate"}, "unknown option '--frobnicate'", ""},
    {{"--db"}, "--db: 1 required TEXT missing", ""},
    {{"--db", "ALPHA"}, "no command given", ""},
    {{"--json"}, "no command given", ""},
    {{"stats", "--bogus"}, "unknown option '--bogus' for 'stats'", "stats"},
    {{"path", "1", "2", "--alll"},
     "unknown option '--alll' for 'path'; did you mean '--all'?",
     "path"},
    {{"stats", "extra"}, "unexpected argument 'extra'", "stats"},
    {{"--db", "GAMMA", "stats"}, "no database 'GAMMA' in the catalogue (ALPHA)", "stats"},
    {{"sector"}, "N is required", "sector"},
    {{"sector", "1", "4001"}, "N: '4001' is not from 1 to 4000", "sector"},
    {{"sector", "0"}, "N: '0' is not from 1 to 4000", "sector"},
    {{"sector", "abc"}, "N: 'abc' is not a number", "sector"},
    {{"sectors", "--seen", "--unknown"}, "--seen excludes --unknown", "sectors"},
    {{"path", "1"}, "TO is required", "path"},
    {{"path", "0", "5"}, "FROM: '0' is not from 1 to 4000", "path"},
    {{"path", "1", "4001"}, "TO: '4001' is not from 1 to 4000", "path"},
    {{"path", "x", "4"}, "FROM: 'x' is not a number", "path"},
    {{"path", "1", "4", "--avoid", "4"}, "--avoid holds TO (4)", "path"},
    {{"path", "1", "4", "--avoid", "9,1-2"}, "--avoid holds FROM (1)", "path"},
    {{"path", "1", "4", "--avoid", "12,x"}, "--avoid: 'x' is not a sector or a range", "path"},
    {{"path", "1", "4", "--avoid", "9-4001"}, "--avoid: sector 4001 is outside 1 to 4000", "path"},
    {{"path", "1", "4", "--avoid", "9-7"}, "--avoid: the range 9-7 runs backwards", "path"},
    {{"nearest", "1"}, "nearest needs one of --unexplored, --class C or --port", "nearest"},
    {{"nearest", "1", "--class", "4"}, "--class: '4' is not from 0 to 3", "nearest"},
    {{"nearest", "1", "--port", "--unexplored"}, "--unexplored excludes --port", "nearest"},
    {{"nearest", "1", "--port", "--count", "0"}, "--count: '0' is not from 1 to 4000", "nearest"},
    {{"nearest", "1", "--port", "--count", "many"}, "--count: 'many' is not a number", "nearest"},
    {{"nearest", "1", "--port", "--avoid", "1"}, "--avoid holds FROM (1)", "nearest"},
    {{"nearest", "4001", "--port"}, "FROM: '4001' is not from 1 to 4000", "nearest"},
    {{"analyse"}, "LOG is required", "analyse"},
    {{"help", "frobnicate"}, "unknown command 'frobnicate' (see 'quarnel --help')", "help"},
    {{"completion", "csh"}, "SHELL: csh not in {bash,zsh,fish}", "completion"},
    // A control byte typed on the command line is shown, never sent to the terminal.
    {{"--db", "A\x1B[2J", "stats"}, "no database 'A\\x1B[2J' in the catalogue (ALPHA)", "stats"},
};

std::string HintFor(const std::string& command) {
  if (command.empty()) return kHint;
  return "Try 'quarnel " + command + " --help' for more information.\n";
}

TEST_F(CommandTest, UsageErrorsAreStatus64WithOneLineAndTheCommandsHelp) {
  for (const UsageCase& c : kUsageCases) {
    const test::Ran ran = Run(c.args);
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(ran.status, 64) << shown;
    EXPECT_EQ(ran.out, "") << shown;
    EXPECT_EQ(ran.err, "quarnel: " + std::string(c.message) + "\n" + HintFor(c.command)) << shown;
  }
}

// One status, one meaning: a script tells a typo from a missing file from no answer.
TEST_F(CommandTest, ExitStatusesMeanOneThingEach) {
  test::WriteBytes("SHORT.DAT", std::vector<std::uint8_t>(100));
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"stats"}, 0},
      {{"help", "path"}, 0},
      {{"completion", "bash"}, 0},
      {{"path", "1", "5"}, 1},                        // no known path
      {{"nearest", "5", "--class", "0"}, 1},          // nothing near
      {{"export", "--warps", "-o", "ALPHA.DAT"}, 1},  // a refused output
      {{"frobnicate"}, 64},                           // unknown command
      {{"path", "--frobnicate", "1", "2"}, 64},       // unknown option
      {{"path", "x", "2"}, 64},                       // not a number
      {{"--db", "GAMMA", "stats"}, 64},               // no such database
      {{"--db", "NOPE.DAT", "stats"}, 2},             // run-time error 2
      {{"--db", "SHORT.DAT", "stats"}, 100},          // run-time error 100
      {{"export", "--warps", "-o", "."}, 5},          // run-time error 5
  };
  for (const auto& c : cases) {
    const test::Ran ran = Run(c.args);
    EXPECT_EQ(ran.status, c.status) << ::testing::PrintToString(c.args) << "\n" << ran.err;
    if (c.status != 0) {
      EXPECT_THAT(ran.err, StartsWith("quarnel: "));
    }
  }
}

TEST_F(CommandTest, GlobalOptionsStandBeforeOrAfterTheCommand) {
  const json after = Json({"stats"});
  const test::Ran before = Run({"--json", "stats"});
  EXPECT_EQ(before.status, 0) << before.err;
  EXPECT_EQ(json::parse(before.out), after);
  EXPECT_EQ(Text({"help", "path"}), Text({"path", "--help"}));
}

// --- choosing the database -------------------------------------------------------------

TEST_F(CommandTest, SeveralDatabasesNeedDbOrQuarnelDb) {
  test::WriteCatalogue({Entry("ALPHA", "Test game"), Entry("BETA", "Other")});
  test::WriteDatabase("BETA.DAT", {{7, WithWarps(Complete(1, "Beta"), {8})}});

  const test::Ran several = Run({"deadends"});
  EXPECT_EQ(several.status, 64);
  EXPECT_EQ(several.out, "");
  EXPECT_EQ(several.err,
            "quarnel: several databases in the catalogue (ALPHA, BETA); choose one with --db "
            "NAME\n" +
                HintFor("deadends"));

  const std::string beta = "   7     8\n";
  EXPECT_EQ(Run({"--db", "beta", "deadends"}).out, beta) << "names compare in capitals";
  EXPECT_EQ(Run({"deadends", "--db", "BETA"}).out, beta) << "--db after the command";
  EXPECT_EQ(Run({"deadends"}, "BETA").out, beta) << "QUARNEL_DB";
  EXPECT_EQ(Run({"--db", "ALPHA", "deadends"}, "BETA").out, "   2     4\n   4     1\n4000     1\n")
      << "--db wins over QUARNEL_DB";
  EXPECT_EQ(Run({"--db", "BETA.DAT", "deadends"}).out, beta) << "a file name";
  EXPECT_EQ(Run({"--db", "./beta.dat", "deadends"}).status, 2) << "a path is taken as it is";
  const test::Ran unknown = Run({"deadends"}, "GAMMA");
  EXPECT_EQ(unknown.status, 64);
  EXPECT_EQ(unknown.err,
            "quarnel: no database 'GAMMA' in the catalogue (ALPHA, BETA)\n" + HintFor("deadends"));
}

TEST_F(CommandTest, ADatabaseFileOutsideTheCatalogue) {
  std::filesystem::create_directory("games");
  WriteAlpha("games/old.dat");
  std::filesystem::remove(kCatalogueFileName);
  EXPECT_EQ(Run({"--db", "games/old.dat", "path", "1", "4"}).out, "1 > 2 > 4 (2 hops)\n");
  const test::Ran missing = Run({"deadends"});
  EXPECT_EQ(missing.status, 64);
  EXPECT_EQ(missing.err,
            "quarnel: no catalogue MapRef.Dat in this directory; name a database file with --db\n" +
                HintFor("deadends"));
  const test::Ran no_catalogue = Run({"catalogue"});
  EXPECT_EQ(no_catalogue.status, 64);
  EXPECT_EQ(no_catalogue.err,
            "quarnel: no catalogue MapRef.Dat in this directory\n" + HintFor("catalogue"));
}

TEST_F(CommandTest, FileErrorsAreTheRuntimeErrorReport) {
  std::vector<std::uint8_t> bytes = test::ReadBytes("ALPHA.DAT");
  bytes.resize(bytes.size() - kSectorRecordSize);
  test::WriteBytes("ALPHA.DAT", bytes);
  for (const char* command : {"stats", "sectors", "deadends"}) {
    const test::Ran ran = Run({command});
    EXPECT_EQ(ran.status, 100) << command;
    EXPECT_EQ(ran.out, "") << command;
    EXPECT_EQ(ran.err, "quarnel: Runtime error 100: Disk read error (ALPHA.DAT)\n") << command;
  }
  const test::Ran missing = Run({"--db", "NOPE.DAT", "stats"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "quarnel: Runtime error 2: File not found (NOPE.DAT)\n");
  test::WriteBytes(kCatalogueFileName, std::vector<std::uint8_t>(300));
  const test::Ran short_catalogue = Run({"catalogue"});
  EXPECT_EQ(short_catalogue.status, 100);
  EXPECT_EQ(short_catalogue.err, "quarnel: Runtime error 100: Disk read error (MapRef.Dat)\n");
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
// The child has taken every byte fed so far and waits for more: nothing is left in the
// pipe and the child sleeps in a read of it. Polled, with a deadline far beyond need.
bool WaitsForInput(const test::RunningQuarnel& run) {
  const std::string wchan = "/proc/" + std::to_string(run.pid()) + "/wchan";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    int unread = -1;
    if (ioctl(run.input(), FIONREAD, &unread) == 0 && unread == 0 &&
        FileText(wchan).find("pipe_read") != std::string::npos)
      return true;
    sched_yield();
  }
  return false;
}

TEST_F(CommandTest, ASignalMidRunWritesTheMarkedRecordsAndEndsWith128PlusItsNumber) {
  const std::string database = FileText("ALPHA.DAT");
  // Lines after the last display, so that it is read whole before the reading waits.
  std::string fed = LogBytes();
  for (int i = 0; i < 30; ++i) fed += "Command [TL=00:00:01]:[10] (?=Help)? :\r\n";
  const std::string expected = WindowResult(database, fed);
  ASSERT_NE(expected, database);
  for (const auto& [signal, status] : {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}}) {
    SCOPED_TRACE(signal);
    WriteText("ALPHA.DAT", database);
    test::RunningQuarnel run(dir.path(), {"analyse", "-"}, std::nullopt,
                             {.File = std::nullopt, .Pipe = true});
    ASSERT_EQ(write(run.input(), fed.data(), fed.size()), static_cast<ssize_t>(fed.size()));
    ASSERT_TRUE(WaitsForInput(run));
    EXPECT_EQ(FileText("ALPHA.DAT"), database) << "a short log waits for no frame to be written";
    kill(run.pid(), signal);
    const test::Ran ran = run.Wait();
    EXPECT_EQ(ran.status, status) << ran.err;
    EXPECT_EQ(FileText("ALPHA.DAT"), expected);
  }
}

TEST_F(CommandTest, AnalyseReadsStandardInputForDash) {
  const std::string database = FileText("ALPHA.DAT");
  WriteText("../feed.log", LogBytes());
  const test::Ran ran = RunQuarnel(dir.path(), {"analyse", "-"}, std::nullopt,
                                   {.File = dir.path() + "/../feed.log", .Pipe = false});
  std::filesystem::remove("../feed.log");
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_THAT(ran.out, StartsWith("-\n"));
  EXPECT_EQ(FileText("ALPHA.DAT"), WindowResult(database, LogBytes()));
}

// --- import ----------------------------------------------------------------------------

// What the import of a warp-data file of `lines` lines costs the process at its peak. The
// child's peak counts the test's own memory that it was forked with, so the file is made
// without taking any memory from the heap.
long ImportPeakKb(const std::string& directory, int lines) {
  const std::string name = directory + "/../warps.txt";
  std::FILE* out = std::fopen(name.c_str(), "wb");
  for (int i = 0; i < lines; ++i)
    std::fprintf(out, "%d    %d    %d\r\n", i % kSectorCount + 1, (i * 7) % 3999 + 1,
                 (i * 13) % 3999 + 1);
  std::fclose(out);
  const test::Ran ran = RunQuarnel(directory, {"import", "--warps", "-"}, std::nullopt,
                                   {.File = name, .Pipe = false});
  std::filesystem::remove(name);
  EXPECT_EQ(ran.status, 0) << ran.err;
  return ran.max_rss_kb;
}

TEST_F(CommandTest, ImportMemoryStaysFlatWhateverTheFilesSize) {
  const long small = ImportPeakKb(dir.path(), 1000);
  const long large = ImportPeakKb(dir.path(), 3'000'000);  // about 50 MB
  EXPECT_LT(large - small, 16 * 1024) << small << " KB for a small file, " << large << " KB";
}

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
  EXPECT_EQ(ran.err, "quarnel: Runtime error 2: File not found (missing.log)\n");
  EXPECT_THAT(ran.out, StartsWith("a.log\n")) << "the totals of the log that was merged";
  EXPECT_EQ(FileText("ALPHA.DAT"), WindowResult(database, LogBytes()));

  const test::Ran json_run = Run({"analyse", "--json", "b.log", "missing.log"});
  EXPECT_EQ(json_run.status, 2);
  EXPECT_EQ(json_run.out, "") << "no document for a run that failed";
}

}  // namespace
}  // namespace quarnel
