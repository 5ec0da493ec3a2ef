// sector as a player or a script runs it.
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
#include "commands/later_text.h"
#include "later_fixture.h"
#include "run_quarnel.h"
#include "support/database_files.h"

namespace quarnel {
namespace {

using nlohmann::json;
using test::Seen;
using ::testing::HasSubstr;

// Warps in comes from the other sectors' warps: 3, 4 and 4000 each list 1, so they stand there for
// sector 1. One-way keeps the warps that don't lead back: 1 warps to 2 and 3, 3 warps to 1 again,
// but 2 warps just to 4, so 2 is left. Sector 3 lists itself and 5000 among its warps, as stored,
// yet neither shows up as a way in or as one-way.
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
  // The answer follows the order of the arguments, 4 before 2, not the order of the numbers. Class
  // 0 still makes a port object, unlike a sector without a port.
  EXPECT_EQ(Json({"sector", "4", "2"}), json::parse(R"([
    {"sector": 4, "state": "complete", "port": {"name": "Rylos", "class": 0}, "warps": [1],
     "warps_in": [2, 3], "one_way": [1]},
    {"sector": 2, "state": "complete", "port": {"name": "Alpha☺Cent", "class": 1},
     "warps": [4], "warps_in": [1], "one_way": [4]}
  ])"));
}

TEST_F(LaterCommandTest, SectorOfALaterMapShowsEveryStoredFact) {
  EXPECT_EQ(LaterText({"sector", "2", "3", "6"}),
            "Sector 2\n"
            "  State:      complete\n"
            "  Warps:      1 4\n"
            "  Warps in:   1 4\n"
            "  One-way:    none\n"
            "  Port:       1 Alpha (BBS)\n"
            "  Fuel Ore:   buying 1200 at 80%, seen game.log line 3 (12:00:00), 30m 00s before "
            "the newest time\n"
            "  Organics:   buying 900 at 40%, seen game.log line 3 (12:00:00), 30m 00s before "
            "the newest time\n"
            "  Equipment:  selling 2500 at 100%, seen game.log line 3 (12:00:00), 30m 00s before "
            "the newest time\n"
            "  Seen at:    game.log line 3 (12:00:00)\n"
            "\n"
            "Sector 3\n"
            "  State:      complete\n"
            "  Warps:      1 4 5\n"
            "  Warps in:   1 4 5\n"
            "  One-way:    none\n"
            "  Region:     uncharted space.\n"
            "  Port:       3 Grav (SBB)\n"
            "  Traders:    Captain Zyrain, w/ 500 ftrs\n"
            "  Fighters:   20 (Zyrain) [Offensive]\n"
            "  NavHaz:     5%\n"
            "  Seen at:    game.log line 4 (12:00:00)\n"
            "\n"
            "Sector 6\n"
            "  State:      complete\n"
            "  Warps:      4 5 7\n"
            "  Warps in:   4 5\n"
            "  One-way:    none\n"
            "  Port:       4 (name not seen) (SSB)\n"
            "  Seen at:    game.log line 8\n");
  // The array keeps the order of the arguments: answer[0] is sector 4, answer[1] is 7 and
  // answer[2] is 9.
  const json answer = LaterJson({"sector", "4", "7", "9"});
  EXPECT_EQ(answer[0]["later"]["stardock"], true);
  EXPECT_EQ(answer[0]["later"]["port_class"], 9);
  EXPECT_EQ(answer[1]["state"], "seen");
  // A warp learned from a plotted course is kept under its own key and doesn't make the sector
  // complete, so 7 is still "seen".
  EXPECT_EQ(answer[1]["later"]["plotted_warps"], json::parse("[8]"));
  EXPECT_EQ(answer[2]["later"]["density"], json::parse(R"({"density": 1500, "warp_count": 2,
                                                          "navhaz": 0, "anomaly": false})"));
  // Ages are counted from this time, the newest the map holds, and not from the clock, which keeps
  // the expected ages fixed.
  EXPECT_EQ(answer[2]["later"]["newest_time"], "12:30:00");
  const json two = LaterJson({"sector", "2"})[0]["later"];
  // From 12:00:00 to the newest time, 12:30:00, is 1800 seconds, the same age that the text form
  // writes as 30m 00s.
  EXPECT_EQ(two["reports"][0], json::parse(R"({"product": "Fuel Ore", "buying": true,
      "quantity": 1200, "percent": 80, "age_seconds": 1800,
      "seen_at": {"log": "game.log", "line": 3, "game_time": "12:00:00"}})"));
}

// The upper bound is this map's own size of 12, not the 4000 of the other database. Sector 12 is
// within it and answers "unknown" with success, while 13 is a usage error, status 64, whose
// message names the bound.
TEST_F(LaterCommandTest, SectorNumbersAreTheUniverses) {
  EXPECT_EQ(LaterJson({"sector", "12"})[0]["state"], "unknown");
  const test::Ran ran = RunLater({"sector", "13"});
  EXPECT_EQ(ran.status, 64);
  EXPECT_THAT(ran.err, HasSubstr("12"));
}

TEST(GameTimeTest, AgesOfTheGamesTimes) {
  struct Case {
    const char *from, *to;
    // Empty when no age can be told from the two times.
    std::optional<long> seconds;
  };
  // A later time that reads earlier gives no age, neither a negative one nor a guess at the next
  // day. With dates, midnight is crossed: 11:59:00 PM to 12:01:30 AM is 60 + 90 = 150 seconds,
  // which needs 12 AM read as hour 0. A time with a date can't be measured against one without.
  const Case cases[] = {
      {"12:00:00", "12:30:00", 1800},
      {"12:00:00", "11:00:00", std::nullopt},
      {"11:59:00 PM Sat Jan 01, 2028", "12:01:30 AM Sun Jan 02, 2028", 150},
      {"12:00:00 PM Sat Jan 01, 2028", "12:00:00 PM Tue Feb 01, 2028", 31L * 86400},
      {"12:00:00", "12:00:00 PM Sat Jan 01, 2028", std::nullopt},
      {"", "12:00:00", std::nullopt},
      {"1x:00:00", "12:00:00", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(GameSecondsBetween(c.from, c.to), c.seconds) << c.from;
  // At most the two largest units are written and the rest is dropped. 1805 is 30 * 60 + 5, its
  // second part padded to two digits; 7260 is 2 * 3600 + 60; hours after days aren't padded.
  EXPECT_EQ(AgeText(45), "45s");
  EXPECT_EQ(AgeText(1805), "30m 05s");
  EXPECT_EQ(AgeText(7260), "2h 01m");
  EXPECT_EQ(AgeText(3 * 86400 + 4 * 3600), "3d 4h");
}

}  // namespace
}  // namespace quarnel
