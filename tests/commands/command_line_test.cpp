// The command line as a player or a script meets it: the help, usage errors and exit
// statuses, the global options, choosing the database and the file errors.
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
#include "command_fixture.h"
#include "run_quarnel.h"
#include "support/database_files.h"

namespace quarnel {
namespace {

using nlohmann::json;
using test::Complete;
using test::Entry;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST_F(CommandTest, HelpListsTheCommandsAndExplainsEachWithAnExample) {
  const std::string help = Text({"--help"});
  // The line break and two spaces tie the match to the start of an indented line, so a command
  // mentioned inside a sentence does not satisfy it.
  for (const char* command :
       {"catalogue", "stats", "analyse", "sectors", "sector", "path", "nearest", "deadends"})
    EXPECT_THAT(help, HasSubstr("\n  " + std::string(command))) << help;
  for (const char* command :
       {"catalogue", "stats", "analyse", "sectors", "sector", "path", "nearest", "deadends"}) {
    // Text also requires status 0 and an empty standard error, so asking for help must not count
    // as a usage error.
    const std::string one = Text({command, "--help"});
    EXPECT_THAT(one, HasSubstr("Usage: quarnel " + std::string(command))) << one;
    // The usage line begins with "Usage:", so an indented line starting with the program's name
    // has to come from elsewhere in the help.
    EXPECT_THAT(one, HasSubstr("\n  quarnel ")) << "an example\n" << one;
    EXPECT_THAT(one, HasSubstr("--json")) << one;
  }
  EXPECT_EQ(Text({"--version"}), "Quarnel .o11\n");
}

// --- usage errors ----------------------------------------------------------------------

struct UsageCase {
  std::vector<std::string> args;
  // Holds neither the "quarnel: " in front nor the line break behind; the test adds both.
  const char* message;
  const char* command;  // the command whose --help the hint names; "" for the program's
};

// Some rows fix less obvious rules. A near miss such as 'neares' gets a suggestion, 'frobnicate'
// gets none. "analyze" is accepted, but its hint names analyse. In "--db stats" the word stats is
// taken as the database name, so no command is left. The avoid list "9,1-2" is refused for sector
// 1, which appears only inside the range, and "9-4001" is refused for its far end.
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
    {{"nearest", "1"},
     "nearest needs one of --unexplored, --class C, --port, --sells P, --buys P or --stardock",
     "nearest"},
    {{"nearest", "1", "--class", "4"}, "--class: '4' is not from 0 to 3", "nearest"},
    {{"nearest", "1", "--port", "--unexplored"}, "--unexplored excludes --port", "nearest"},
    {{"nearest", "1", "--port", "--count", "0"}, "--count: '0' is not from 1 to 4000", "nearest"},
    {{"nearest", "1", "--port", "--count", "many"}, "--count: 'many' is not a number", "nearest"},
    {{"nearest", "1", "--port", "--avoid", "1"}, "--avoid holds FROM (1)", "nearest"},
    {{"nearest", "4001", "--port"}, "FROM: '4001' is not from 1 to 4000", "nearest"},
    {{"analyse"}, "LOG is required", "analyse"},
    {{"analyze"}, "LOG is required", "analyse"},
    {{"--db", "stats"}, "no command given", ""},
    {{"help", "frobnicate"}, "unknown command 'frobnicate' (see 'quarnel --help')", "help"},
    {{"completion", "csh"}, "SHELL: csh not in {bash,zsh,fish}", "completion"},
    // A control byte typed on the command line is shown, never sent to the terminal.
    {{"--db", "A\x1B[2J", "stats"}, "no database 'A\\x1B[2J' in the catalogue (ALPHA)", "stats"},
};

std::string HintFor(const std::string& command) {
  // The program's own hint has no command between its name and --help, so an empty name cannot go
  // through the pattern below.
  if (command.empty()) return kHint;
  return "Try 'quarnel " + command + " --help' for more information.\n";
}

TEST_F(CommandTest, UsageErrorsAreStatus64WithOneLineAndTheCommandsHelp) {
  for (const UsageCase& c : kUsageCases) {
    const test::Ran ran = Run(c.args);
    const std::string shown = ::testing::PrintToString(c.args);
    // 64 is the usage status of sysexits.h and stays apart from the run-time error numbers and
    // from 1.
    EXPECT_EQ(ran.status, 64) << shown;
    EXPECT_EQ(ran.out, "") << shown;
    // Compared whole, so a further line or a missing hint fails as well as a wrong message.
    EXPECT_EQ(ran.err, "quarnel: " + std::string(c.message) + "\n" + HintFor(c.command)) << shown;
  }
}

// One status, one meaning: a script tells a typo from a missing file from no answer.
TEST_F(CommandTest, ExitStatusesMeanOneThingEach) {
  // One hundred bytes are too few for a database, so reading runs into the end of the file and
  // gives run-time error 100.
  test::WriteBytes("SHORT.DAT", std::vector<std::uint8_t>(100));
  // The rows with status 1 are valid requests that bring no result. No warp in the fixture leads
  // to sector 5, so there is no path from 1 to 5. Sector 5 was only seen and has no known warps,
  // so the Class 0 port in sector 4 cannot be reached from it. The export is refused because its
  // target is the database being read.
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
    // Status 1 is included: even a plain "nothing found" explains itself on standard error under
    // the program's name.
    if (c.status != 0) {
      EXPECT_THAT(ran.err, StartsWith("quarnel: "));
    }
  }
}

TEST_F(CommandTest, GlobalOptionsStandBeforeOrAfterTheCommand) {
  // The Json helper puts --json last, so this is the form with the option after the command; the
  // run below puts it first.
  const json after = Json({"stats"});
  const test::Ran before = Run({"--json", "stats"});
  EXPECT_EQ(before.status, 0) << before.err;
  EXPECT_EQ(json::parse(before.out), after);
  EXPECT_EQ(Text({"help", "path"}), Text({"path", "--help"}));
}

// A command line that names a command builds that command alone; its help must read as
// the help command, which builds them all, shows it.
TEST_F(CommandTest, EachCommandsHelpIsTheSameAloneAsAmongAll) {
  // The list holds both analyse and its other spelling analyze, so the second name must also give
  // the same help by either way.
  for (const char* command :
       {"catalogue", "new", "stats", "analyse", "analyze", "follow", "sectors", "sector", "path",
        "nearest", "pairs", "deadends", "export", "import", "map", "serve", "completion"}) {
    const std::string alone = Text({command, "--help"});
    EXPECT_THAT(alone, HasSubstr("Usage: quarnel ")) << command;
    EXPECT_EQ(alone, Text({"help", command})) << command;
    // A global option with a value stands in front here, so the command has to be found behind it
    // for its help to stay the same.
    EXPECT_EQ(alone, Text({"--db", "ALPHA", command, "--help"})) << command;
  }
}

// --- choosing the database -------------------------------------------------------------

TEST_F(CommandTest, SeveralDatabasesNeedDbOrQuarnelDb) {
  // The fixture's catalogue has a single entry, which commands use without being told. A second
  // entry takes that default away.
  test::WriteCatalogue({Entry("ALPHA", "Test game"), Entry("BETA", "Other")});
  // Sector 7 has one warp, to 8, so deadends gives one line that ALPHA cannot produce, and the
  // output shows which database was opened.
  test::WriteDatabase("BETA.DAT", {{7, WithWarps(Complete(1, "Beta"), {8})}});

  // Neither --db nor QUARNEL_DB is given, and the answer is an error listing the names, not a
  // silent choice of the first one.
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
  // In ALPHA, sectors 2, 4 and 4000 have exactly one warp. Sector 1 has two, 3 has four and 5 has
  // none known, so those stay out.
  EXPECT_EQ(Run({"--db", "ALPHA", "deadends"}, "BETA").out, "   2     4\n   4     1\n4000     1\n")
      << "--db wins over QUARNEL_DB";
  EXPECT_EQ(Run({"--db", "BETA.DAT", "deadends"}).out, beta) << "a file name";
  // The slash makes it a path, which is not matched against the catalogue. Capitals then count,
  // and beta.dat is not found beside BETA.DAT.
  EXPECT_EQ(Run({"--db", "./beta.dat", "deadends"}).status, 2) << "a path is taken as it is";
  // A wrong name from QUARNEL_DB gets the same message and status as one given with --db.
  const test::Ran unknown = Run({"deadends"}, "GAMMA");
  EXPECT_EQ(unknown.status, 64);
  EXPECT_EQ(unknown.err,
            "quarnel: no database 'GAMMA' in the catalogue (ALPHA, BETA)\n" + HintFor("deadends"));
}

TEST_F(CommandTest, ADatabaseFileOutsideTheCatalogue) {
  std::filesystem::create_directory("games");
  WriteAlpha("games/old.dat");
  // Removed after the fixture has written it, so the run below can depend only on the path it is
  // given.
  std::filesystem::remove(kCatalogueFileName);
  // Sectors 2 and 3 both lead from 1 to 4 in two hops; the test fixes the route through 2.
  EXPECT_EQ(Run({"--db", "games/old.dat", "path", "1", "4"}).out, "1 > 2 > 4 (2 hops)\n");
  const test::Ran missing = Run({"deadends"});
  EXPECT_EQ(missing.status, 64);
  EXPECT_EQ(missing.err,
            "quarnel: no catalogue MapRef.Dat in this directory; name a database file with --db\n" +
                HintFor("deadends"));
  // This command's message leaves out the advice about --db, which the one above gives.
  const test::Ran no_catalogue = Run({"catalogue"});
  EXPECT_EQ(no_catalogue.status, 64);
  EXPECT_EQ(no_catalogue.err,
            "quarnel: no catalogue MapRef.Dat in this directory\n" + HintFor("catalogue"));
}

TEST_F(CommandTest, FileErrorsAreTheRuntimeErrorReport) {
  std::vector<std::uint8_t> bytes = test::ReadBytes("ALPHA.DAT");
  // Cuts one sector record's length from the end, so the file opens normally and fails only when
  // reading gets that far.
  bytes.resize(bytes.size() - kSectorRecordSize);
  test::WriteBytes("ALPHA.DAT", bytes);
  for (const char* command : {"stats", "sectors", "deadends"}) {
    const test::Ran ran = Run({command});
    EXPECT_EQ(ran.status, 100) << command;
    // Nothing is printed before the failure, so a script cannot take a partial list for an answer.
    EXPECT_EQ(ran.out, "") << command;
    EXPECT_EQ(ran.err, "quarnel: Runtime error 100: Disk read error (ALPHA.DAT)\n") << command;
  }
  const test::Ran missing = Run({"--db", "NOPE.DAT", "stats"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "quarnel: Runtime error 2: File not found (NOPE.DAT)\n");
  // Too short for a catalogue, so the same error 100 appears, this time with the catalogue's name:
  // the report names the file that failed.
  test::WriteBytes(kCatalogueFileName, std::vector<std::uint8_t>(300));
  const test::Ran short_catalogue = Run({"catalogue"});
  EXPECT_EQ(short_catalogue.status, 100);
  EXPECT_EQ(short_catalogue.err, "quarnel: Runtime error 100: Disk read error (MapRef.Dat)\n");
}

}  // namespace
}  // namespace quarnel
