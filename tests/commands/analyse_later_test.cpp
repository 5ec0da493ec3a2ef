// analyse into a .db map of the later game: its totals, the map it leaves, a second run
// over the same log, and the note of a log laid out for the other kind of map.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "database/sqlite_connection.h"
#include "database/sqlite_map_database.h"
#include "run_quarnel.h"

namespace quarnel {
namespace {

using nlohmann::json;

void WriteLines(const std::string& name, const std::vector<std::string>& lines) {
  std::ofstream out(name, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
}

// A display with its warps, a probe's without, a warp dump, a plot through unexplored
// sectors, a density scan and a port report.
const std::vector<std::string> kLaterLog = {
    "Command [TL=00:00:00]:[190] (?=Help)? : D",
    "",
    "Sector  : 190 in The Federation.",
    "Beacon  : FedSpace, FedLaw Enforced",
    "Ports   : Vega, Class 2 (BSB)",
    "Warps to Sector(s) :  39 - (79) - 199",
    "",
    "Sector  : 279 in uncharted space.",
    "Ports   : Grav, Class 7 (SSS)",
    "",
    "Command [TL=00:00:00]:[190] (?=Help)? : C",
    ": I",
    "    39   190   279",
    ": ENDINTERROG",
    "The shortest path (3 hops, 9 turns) from sector 190 to sector 5200 is:",
    "190 > 39 > (4100) > (5200)",
    "",
    "Sector  2921  ==>           1500  Warps : 2    NavHaz :     0%    Anom : No",
    "",
    "Commerce report for Vega: 12:00:00 PM Sat Jan 01, 2028",
    "Fuel Ore   Buying    2500    100%       0",
    "Organics   Selling   1200     60%       0",
    "Equipment  Buying     800     40%       0",
    "Command [TL=00:00:00]:[190] (?=Help)? :",
};

struct AnalyseLaterTest : CommandTest {
  AnalyseLaterTest() {
    SqliteMapDatabase::Create(dir.path() + "/x.db", 0)->Close();
    WriteLines(dir.path() + "/later.log", kLaterLog);
  }

  // Whatever a test did, the map it leaves is whole and keeps its references.
  void TearDown() override {
    sqlite_map::Connection check(dir.path() + "/x.db", sqlite_map::Connection::Mode::kReadOnly, 0);
    EXPECT_EQ(check.QueryText("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(check.QueryText("PRAGMA foreign_key_check"), "");
  }
};

TEST_F(AnalyseLaterTest, TotalsInTextAndJsonAndTheMapTheyLeave) {
  EXPECT_EQ(Text({"--db", "x.db", "analyse", "later.log"}),
            "later.log\n"
            "  Lines                           24\n"
            "  Displays                         2\n"
            "  Complete                         2\n"
            "  Seen                             1\n"
            "  Dumps                            1\n"
            "  Plots                            1\n"
            "  Scans                            1\n"
            "  Reports                          1\n");
  const json answer = Json({"--db", "x.db", "analyse", "later.log"});
  EXPECT_EQ(answer, json::parse(R"([{"log": "later.log", "lines": 24, "displays": 2,
              "complete": 2, "seen": 1, "dumps": 1, "plots": 1, "scans": 1, "reports": 1,
              "classic_sector_lines": 0, "note": null}])"));

  const json display = Json({"--db", "x.db", "sector", "190"})[0];
  EXPECT_EQ(display["state"], "complete");
  EXPECT_EQ(display["warps"], json::parse("[39, 79, 199]")) << "a bracketed number is a warp";
  EXPECT_EQ(Json({"--db", "x.db", "sector", "279"})[0]["state"], "seen") << "no warp line";
  EXPECT_EQ(Json({"--db", "x.db", "sector", "39"})[0]["state"], "complete") << "the warp dump";
  EXPECT_EQ(Json({"--db", "x.db", "sector", "4100"})[0]["state"], "seen") << "on the plot";
  EXPECT_EQ(Json({"--db", "x.db", "sector", "5200"})[0]["state"], "seen")
      << "the plot grew the universe to its last sector";
}

TEST_F(AnalyseLaterTest, ASecondRunOverTheSameLogLeavesTheSameMap) {
  Text({"--db", "x.db", "analyse", "later.log"});
  const json once = Json({"--db", "x.db", "sectors"});
  const test::Ran again = Run({"--db", "x.db", "analyse", "later.log"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Json({"--db", "x.db", "sectors"}), once);
  EXPECT_FALSE(once.empty());
}

TEST_F(AnalyseLaterTest, ALogOfTheOtherLayoutGetsTheNoteAndChangesNothing) {
  const json before = Json({"--db", "x.db", "sectors"});
  WriteLines(dir.path() + "/classic.log",
             {"Sector 10   in uncharted space", "Port   : Alpha Cent, Class (BSB) 2",
              "Beacon  : none seen", "Fighters: 10", "Mines   : 0", "NavHaz  : 0%",
              "Warps lead to   : 11, 12", "Warping to Sector 45"});
  const struct {
    std::string log, note;
  } cases[] = {
      {"classic.log",
       "no sector display found in classic.log (8 lines); 1 line looks like the classic "
       "game's sector display, which a .db map does not read"},
      {"quiet.log",
       "no sector display found in quiet.log (2 lines); the log holds no line "
       "with \"Sector\""},
  };
  WriteLines(dir.path() + "/quiet.log", {"Docking...", "<Move>"});
  for (const auto& c : cases) {
    const test::Ran ran = Run({"--db", "x.db", "analyse", c.log});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.err, "quarnel: " + c.note + "\n");
    const test::Ran json_run = Run({"--db", "x.db", "analyse", "--json", c.log});
    EXPECT_EQ(json::parse(json_run.out)[0]["note"], c.note);
  }
  EXPECT_EQ(Json({"--db", "x.db", "sectors"}), before);
}

// The child has taken every byte fed so far and sleeps in a read of its pipe. Polled, with
// a deadline far beyond need.
bool WaitsForInput(const test::RunningQuarnel& run) {
  const std::string wchan = "/proc/" + std::to_string(run.pid()) + "/wchan";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    int unread = -1;
    std::ifstream in(wchan);
    std::stringstream text;
    text << in.rdbuf();
    if (ioctl(run.input(), FIONREAD, &unread) == 0 && unread == 0 &&
        text.str().find("pipe_read") != std::string::npos)
      return true;
    sched_yield();
  }
  return false;
}

TEST_F(AnalyseLaterTest, ASignalEndsTheRunWithTheOpenBatchRolledBack) {
  std::string fed;
  for (const std::string& line : kLaterLog) fed += line + "\r\n";
  const json before = Json({"--db", "x.db", "sectors"});
  for (const auto& [signal, status] : {std::pair{SIGHUP, 129}, std::pair{SIGQUIT, 131}}) {
    SCOPED_TRACE(signal);
    test::RunningQuarnel run(dir.path(), {"--db", "x.db", "analyse", "-"}, std::nullopt,
                             {.File = std::nullopt, .Pipe = true});
    ASSERT_EQ(write(run.input(), fed.data(), fed.size()), static_cast<ssize_t>(fed.size()));
    ASSERT_TRUE(WaitsForInput(run));
    kill(run.pid(), signal);
    const test::Ran ran = run.Wait();
    EXPECT_EQ(ran.status, status) << ran.err;
    EXPECT_EQ(Json({"--db", "x.db", "sectors"}), before)
        << "the batch the signal cut short left nothing";
  }
  const test::Ran whole = Run({"--db", "x.db", "analyse", "later.log"});
  EXPECT_EQ(whole.status, 0) << "the map is open to write again: " << whole.err;
}

}  // namespace
}  // namespace quarnel
