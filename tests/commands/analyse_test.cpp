// analyse as a player or a script runs it: what it writes into the database, its totals,
// and what a signal or an unreadable log leaves.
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
#include "platform/text_file.h"
#include "run_quarnel.h"
#include "screen/keys.h"
#include "support/database_files.h"
#include "support/scratch_dir.h"
#include "support/terminal_harness.h"

namespace quarnel {
namespace {

using nlohmann::json;
using test::RunQuarnel;
using test::Seen;
using ::testing::StartsWith;

// --- analyse ---------------------------------------------------------------------------

std::string LogBytes() {
  using test::Display;
  // Five displays and one prompt line, chosen so that they take different routes. Sectors 10 and
  // 11 arrive with a port line and warps, 12 has blank warps, 1 is complete in the database
  // already, and 4001 lies past the last sector, 4000. The totals expected further down rest on
  // this mix, so a display added here changes them.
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
  // The directory is separate from the one the test works in, so the window's MAP.DAT cannot touch
  // the ALPHA.DAT that the binary writes.
  test::ScratchDir scratch;
  test::WidgetsHarness<> harness;
  Session session{harness.screen, harness.w};
  scratch.Write("MAP.DAT", database);
  session.Database.Open(scratch.File("MAP.DAT"));
  TextFile text;
  text.Open(scratch.Write("cap.log", log));
  // The key is scripted before the call because ParseCaptureLog runs on this thread, and nothing
  // could press Enter once it has started.
  harness.term.Key(keys::Enter);
  ParseCaptureLog(session, text, "cap.log");
  // Closed before the read below, so that the returned bytes are those of a finished file.
  session.Database.Close();
  return scratch.Read("MAP.DAT");
}

// Also reads /proc entries, which report a size of 0, so the bytes must come from reading up to
// the end and not from the file's length.
std::string FileText(const std::string& name) {
  const std::vector<std::uint8_t> bytes = test::ReadBytes(name);
  return {bytes.begin(), bytes.end()};
}

// Bytes pass through unchanged, zeros and values above 127 included, which lets a test put a whole
// saved database back.
void WriteText(const std::string& name, const std::string& text) {
  test::WriteBytes(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Completes sector 12, which the first log saw without its warps.
std::string SecondLogBytes() {
  // With warps present, the Class 1 port of sector 12 now counts under its class. In the first log
  // the same port had no warps and left the Class 1 total at 0.
  return test::CrLf(test::Display(12, "Port   : Seen Port, Class 1", "10", /*planet=*/true));
}

TEST_F(CommandTest, AnalyseWritesWhatTheAnalysisWindowWrites) {
  // Taken before the run, because the window has to start from the same bytes the command started
  // from.
  const std::string database = FileText("ALPHA.DAT");
  WriteText("cap.log", LogBytes());

  const test::Ran ran = Run({"analyse", "cap.log"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "") << "no progress line when standard error is no terminal";
  // Without this check the comparison below would also pass if neither the command nor the window
  // had written anything.
  EXPECT_NE(FileText("ALPHA.DAT"), database);
  EXPECT_EQ(FileText("ALPHA.DAT"), WindowResult(database, LogBytes()));
  // Sectors 10 and 11 have all info, and only 10 has a port with a class, hence the single Class
  // 2. Sector 12 lacks its warps: it is the one with not all info, and its Class 1 is not counted.
  // Sectors 1 and 4001 add nothing, so 2 + 1 gives 3 found.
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
  // The five sector lines of a.log are its five displays, with sector 1 as the complete one.
  // Although b.log is merged into the same database, its totals start from zero: found_total is 1,
  // not 4.
  EXPECT_EQ(Json({"analyse", "a.log", "b.log"}), json::parse(R"([
    {"log": "a.log", "ports_of_class": [0, 0, 1, 0], "classified_total": 1,
     "with_all_info": 2, "with_not_all_info": 1, "found_total": 3, "lines": 37,
     "sector_lines": 5, "complete_sector_lines": 1, "later_game_sector_lines": 0, "note": null},
    {"log": "b.log", "ports_of_class": [0, 1, 0, 0], "classified_total": 1,
     "with_all_info": 1, "with_not_all_info": 0, "found_total": 1, "lines": 8,
     "sector_lines": 1, "complete_sector_lines": 0, "later_game_sector_lines": 0, "note": null}
  ])"));
  // The inner call merges the first log and the outer one the second, the same order as on the
  // command line.
  EXPECT_EQ(FileText("ALPHA.DAT"),
            WindowResult(WindowResult(database, LogBytes()), SecondLogBytes()));
}

// A log's name is bytes from the file system: shown with its control bytes escaped in the
// text, and with the bytes that are no UTF-8 replaced in the JSON.
// The child has taken every byte fed so far and waits for more: nothing is left in the
// pipe and the child sleeps in a read of it. Polled, with a deadline far beyond need.
bool WaitsForInput(const test::RunningQuarnel& run) {
  // On Linux this entry names the kernel function in which a sleeping process waits.
  const std::string wchan = "/proc/" + std::to_string(run.pid()) + "/wchan";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    // Starts at -1 so that only a count actually delivered by ioctl can read as an empty pipe.
    int unread = -1;
    // Both halves are needed. An empty pipe alone is also seen while the child still works on
    // bytes it has taken, and a sleeping child alone may not have woken yet for bytes just
    // written. The search for a part of the name also accepts longer ones such as anon_pipe_read.
    if (ioctl(run.input(), FIONREAD, &unread) == 0 && unread == 0 &&
        FileText(wchan).find("pipe_read") != std::string::npos)
      return true;
    sched_yield();
  }
  // Giving up after 30 seconds turns a child that never waits into a failed assertion instead of a
  // hanging test.
  return false;
}

TEST_F(CommandTest, ASignalMidRunWritesTheMarkedRecordsAndEndsWith128PlusItsNumber) {
  const std::string database = FileText("ALPHA.DAT");
  // Lines after the last display, so that it is read whole before the reading waits.
  std::string fed = LogBytes();
  for (int i = 0; i < 30; ++i) fed += "Command [TL=00:00:01]:[10] (?=Help)? :\r\n";
  const std::string expected = WindowResult(database, fed);
  // The checks before and after the signal can tell a write from no write only if the merged
  // database differs from the old one.
  ASSERT_NE(expected, database);
  // The statuses are 128 + 15 for SIGTERM and 128 + 2 for SIGINT.
  for (const auto& [signal, status] : {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}}) {
    SCOPED_TRACE(signal);
    // The round before has merged the log, so the second signal needs the unmerged database back.
    WriteText("ALPHA.DAT", database);
    // Standard input is a pipe that the test keeps open: the child sees no end of input, and the
    // signal is what ends the run.
    test::RunningQuarnel run(dir.path(), {"analyse", "-"}, std::nullopt,
                             {.File = std::nullopt, .Pipe = true});
    ASSERT_EQ(write(run.input(), fed.data(), fed.size()), static_cast<ssize_t>(fed.size()));
    // A signal sent earlier could catch the child with part of the log unread, and the result
    // would depend on timing.
    ASSERT_TRUE(WaitsForInput(run));
    EXPECT_EQ(FileText("ALPHA.DAT"), database) << "a short log waits for no frame to be written";
    kill(run.pid(), signal);
    const test::Ran ran = run.Wait();
    EXPECT_EQ(ran.status, status) << ran.err;
    // Equal to a full window run over the same bytes, so the interrupted run has saved what it had
    // merged.
    EXPECT_EQ(FileText("ALPHA.DAT"), expected);
  }
}

TEST_F(CommandTest, AnalyseReadsStandardInputForDash) {
  const std::string database = FileText("ALPHA.DAT");
  WriteText("../feed.log", LogBytes());
  const test::Ran ran = RunQuarnel(dir.path(), {"analyse", "-"}, std::nullopt,
                                   {.File = dir.path() + "/../feed.log", .Pipe = false});
  // The log lies beside the scratch directory, not in it, so the test removes it itself.
  std::filesystem::remove("../feed.log");
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_THAT(ran.out, StartsWith("-\n"));
  EXPECT_EQ(FileText("ALPHA.DAT"), WindowResult(database, LogBytes()));
}

TEST_F(CommandTest, ALogNameThatIsNoTextStaysSafe) {
  const std::string name = "bad\xFF\x1B.log";
  WriteText(name, SecondLogBytes());
  // Both bytes appear as visible escapes, so the ESC cannot reach a terminal as a control byte.
  EXPECT_THAT(Text({"analyse", name}), StartsWith("bad\\xFF\\x1B.log\n"));
  WriteText(name, SecondLogBytes());
  // Only 0xFF is replaced, by U+FFFD, whose UTF-8 form is EF BF BD. ESC is valid UTF-8 and comes
  // back unchanged from the parsed JSON.
  EXPECT_EQ(Json({"analyse", name})[0]["log"],
            "bad\xEF\xBF\xBD\x1B"
            ".log");
}

// Two displays as the later game lays them out: no number in columns 8..11.
std::string LaterGameLogBytes() {
  // Five of these ten lines hold the word Sector: three headings and two warp lines. The test
  // below expects sector_lines to be 5 but only two lines to be taken for later-game headings.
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
       "sector display (\"Sector  : 190 in ...\"), which this database cannot read; `quarnel new "
       "FILE.db` makes a map of the later game"},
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

    // Goes through Run and not the Json helper, which requires an empty standard error, while here
    // the note appears both there and in the document.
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
  // Covers the seven runs above, three logs in two forms and one more of later.log.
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
  // Only a.log is in the expected file: b.log stands after the missing one and is not reached.
  EXPECT_EQ(FileText("ALPHA.DAT"), WindowResult(database, LogBytes()));

  const test::Ran json_run = Run({"analyse", "--json", "b.log", "missing.log"});
  EXPECT_EQ(json_run.status, 2);
  // b.log was readable, yet no part of the array is printed, so a script does not meet half a
  // document.
  EXPECT_EQ(json_run.out, "") << "no document for a run that failed";
}

}  // namespace
}  // namespace quarnel
