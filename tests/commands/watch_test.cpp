// --watch: the answer written again when another program changes the database, and the
// bytes that redraw it in place on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "commands/watch_answer.h"
#include "output_reader.h"
#include "run_quarnel.h"

namespace quarnel {
namespace {

using nlohmann::json;
using test::OutputReader;

struct WatchTest : CommandTest {
  // Another program's change: one line of warp data imported, as a teammate's would be.
  void Import(const std::string& line) const {
    std::ofstream(dir.path() + "/warps.txt") << line << "\n";
    const test::Ran ran = Run({"import", "--warps", "warps.txt"});
    ASSERT_EQ(ran.status, 0) << ran.err;
  }

  static constexpr test::QuarnelInput kToPipe{
      .File = std::nullopt, .Pipe = false, .OutputPipe = true};
};

TEST_F(WatchTest, StatsWatchWritesOneJsonLinePerChangeUntilASignalEndsIt) {
  test::RunningQuarnel run(dir.path(), {"stats", "--watch", "--json"}, std::nullopt, kToPipe);
  OutputReader output(run.output());
  const std::string first = output.Line();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(json::parse(first)["with_warps"], 5);
  // Sector 7 was never seen: its warps make it complete.
  Import("7 1 2");
  const std::string second = output.Line();
  ASSERT_FALSE(second.empty()) << "no answer after the change";
  EXPECT_EQ(json::parse(second)["with_warps"], 6);
  EXPECT_EQ(json::parse(second)["total"], 7);
  Import("8 1");
  EXPECT_EQ(json::parse(output.Line())["with_warps"], 7);
  kill(run.pid(), SIGTERM);
  const test::Ran ran = run.Wait();
  EXPECT_EQ(ran.status, 143);
  EXPECT_EQ(ran.err, "");
}

TEST_F(WatchTest, SectorWatchAnswersAgainOnlyWhenItsReportChanges) {
  const std::string report = Text({"sector", "6"});
  test::RunningQuarnel run(dir.path(), {"sector", "6", "--watch"}, std::nullopt, kToPipe);
  OutputReader output(run.output());
  EXPECT_EQ(output.Until(report), report);
  // A change elsewhere leaves sector 6's report as it was: nothing is written for it, so
  // the next answer is the one that shows sector 6's own change.
  Import("9 1");
  Import("6 1 2");
  const std::string changed = Text({"sector", "6"});
  ASSERT_NE(changed, report);
  EXPECT_EQ(output.Until(changed), changed);
  kill(run.pid(), SIGINT);
  EXPECT_EQ(run.Wait().status, 130);
}

TEST_F(WatchTest, OnATerminalTheNewAnswerTakesThePlaceOfTheOldOne) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const winsize size{.ws_row = 25, .ws_col = 40, .ws_xpixel = 0, .ws_ypixel = 0};
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  test::RunningQuarnel run(dir.path(), {"stats", "--watch"}, std::nullopt,
                           {.File = std::nullopt, .Pipe = false, .OutputTerminal = terminal});
  close(terminal);
  OutputReader output(master);
  // The terminal ends each line with a carriage return and a line feed.
  const std::string first = output.Until("Sectors Total            6    0.15%\r\n");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.find('\x1b'), std::string::npos) << "the first answer as it is";
  Import("7 1 2");
  // Eight rows of 40 columns: up over all eight, then erased.
  EXPECT_EQ(output.Until("Port 0"), "\r\x1b[8A\x1b[JPort 0");
  EXPECT_FALSE(output.Until("Sectors Total            7    0.18%\r\n").empty());
  kill(run.pid(), SIGHUP);
  EXPECT_EQ(run.Wait().status, 129);
  close(master);
}

TEST(AnswerRedrawTest, EachAnswerTakesThePlaceOfTheRowsOfTheOneBefore) {
  AnswerRedraw redraw;
  EXPECT_EQ(redraw.Next("a\nb\n", 80), "a\nb\n") << "the first answer as it is";
  EXPECT_EQ(redraw.Next("c\n", 80), "\r\x1b[2A\x1b[Jc\n");
  // 25 characters on 10 columns take 3 rows, 10 exactly one, an empty line one; a letter
  // of two bytes of UTF-8 is one character.
  EXPECT_EQ(redraw.Next(std::string(25, 'x') + "\n" + std::string(10, 'y') + "\n\n", 10),
            "\x1b[H\x1b[2J" + std::string(25, 'x') + "\n" + std::string(10, 'y') + "\n\n")
      << "another width clears the screen";
  EXPECT_EQ(redraw.Next("\xC3\xA9\xC3\xA9\xC3\xA9", 10),
            "\r\x1b[5A\x1b[J\xC3\xA9\xC3\xA9\xC3\xA9\n")
      << "an answer without a line end gets one";
  EXPECT_EQ(redraw.Next("z\n", 10), "\r\x1b[1A\x1b[Jz\n");
}

}  // namespace
}  // namespace quarnel
