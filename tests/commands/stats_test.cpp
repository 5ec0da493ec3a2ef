// stats as a player or a script runs it.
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
#include "later_fixture.h"
#include "run_quarnel.h"
#include "support/database_files.h"

namespace quarnel {
namespace {

using nlohmann::json;
using test::Complete;
using test::Seen;

// Ports are counted in complete sectors: class 3 stands at 1 for sector 4000, while the class 3
// port of sector 5, which is just seen, is left out. Percentages are of all 4000 sectors, rounded
// to two places: 5 / 4000 is 0.125, shown as 0.13, and 1 / 4000 is 0.025, shown as 0.03.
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
  // The class cycles through 0 to 4. Up to 1234 there are 246 multiples of 5, so class 0 has 246
  // sectors and classes 1 to 3 have 247 each, 987 ports in all.
  for (int s = 1; s <= 1234; ++s)
    sectors[s] = WithWarps(Complete(static_cast<std::uint8_t>(s % 5), "Port"), {1});
  // These 66 seen sectors carry class 1, so counting their ports by mistake would raise the 247 of
  // that class.
  for (int s = 2001; s <= 2066; ++s) sectors[s] = Seen(1, "Seen");
  test::WriteDatabase("ALPHA.DAT", sectors);
  const json stats = Json({"stats"});
  EXPECT_EQ(stats["ports_of_class"], json::parse("[246, 247, 247, 247]")) << "class 4 is no port";
  EXPECT_EQ(stats["ports_total"], 987);
  // Of 4000: 1234 is 30.85%, 66 is 1.65% and the 1300 together are 32.5%.
  EXPECT_EQ(stats["percent"], json::parse(R"({"with_warps": 30.85, "without_warps": 1.65,
                                               "total": 32.5})"));
}

// Six complete (five ports, the dump's nameless one counted), sector 7 seen with a plot and
// 8 and 9 seen; 10 to 12 unknown.
TEST_F(LaterCommandTest, StatsOfALaterMapCountTheUniverseAndTenClasses) {
  // The shares are of the map's own 12 sectors and, with the unknown ones counted, add up to 100%.
  // A class without ports keeps its row with a 0. The five ports are in sectors 1, 2, 3, 4 and 6,
  // of classes 0, 1, 3, 9 and 4.
  EXPECT_EQ(LaterText({"stats"}),
            "Sectors                   12\n"
            "Complete                   6  50.00%\n"
            "Seen                       3  25.00%\n"
            "Unknown                    3  25.00%\n"
            "Port 0                     1\n"
            "Port 1                     1\n"
            "Port 2                     0\n"
            "Port 3                     1\n"
            "Port 4                     1\n"
            "Port 5                     0\n"
            "Port 6                     0\n"
            "Port 7                     0\n"
            "Port 8                     0\n"
            "Port 9                     1\n"
            "Ports Total                5\n");
  // The index in ports_of_class is the class itself, so the ten entries run from 0 to 9.
  EXPECT_EQ(LaterJson({"stats"}), json::parse(R"({
    "sectors": 12, "complete": 6, "seen": 3, "unknown": 3,
    "ports_of_class": [1, 1, 0, 1, 1, 0, 0, 0, 0, 1], "ports_total": 5,
    "percent": {"complete": 50.0, "seen": 25.0, "unknown": 25.0}
  })"));
}

}  // namespace
}  // namespace quarnel
