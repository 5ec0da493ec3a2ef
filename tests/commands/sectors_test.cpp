// sectors as a player or a script runs it.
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
using ::testing::StartsWith;

TEST_F(CommandTest, SectorsByState) {
  // Warps keep their stored order, with the self-warp of 3 and the out-of-range 5000 left in. A
  // row without a port name ends after its warps, with no trailing spaces.
  const std::string complete =
      "   1  complete  2  2,3                                 Sol\n"
      "   2  complete  1  4                                   Alpha☺Cent\n"
      "   3  complete  -  4,3,1,5000\n"
      "   4  complete  0  1                                   Rylos\n"
      "4000  complete  3  1                                   Edge←\n";
  const std::string seen = "   5  seen      3  -                                   Café\n";
  EXPECT_EQ(Text({"sectors", "--complete"}), complete);
  EXPECT_EQ(Text({"sectors", "--seen"}), seen);
  // Without a state option the known sectors are listed by number, not grouped by state, so the
  // row of 5 belongs between those of 4 and 4000. The expected text is made by cutting the
  // complete rows at the first "4000" and putting the seen row in.
  const std::string all = Text({"sectors"});
  EXPECT_EQ(all, complete.substr(0, complete.find("4000")) + seen +
                     complete.substr(complete.find("4000")));
  const std::string unknown = Text({"sectors", "--unknown"});
  EXPECT_THAT(unknown, StartsWith("   6  unknown   -  -\n   7  unknown   -  -\n"));
  // Six sectors are known, 1 to 5 and 4000, which leaves 3994 rows of one line each.
  EXPECT_EQ(std::count(unknown.begin(), unknown.end(), '\n'), kSectorCount - 6);

  // A missing port is null and missing warps are an empty list, where the text has "-" for both.
  EXPECT_EQ(Json({"sectors"}), json::parse(R"([
    {"sector": 1, "state": "complete", "port": {"name": "Sol", "class": 2}, "warps": [2, 3]},
    {"sector": 2, "state": "complete", "port": {"name": "Alpha☺Cent", "class": 1}, "warps": [4]},
    {"sector": 3, "state": "complete", "port": null, "warps": [4, 3, 1, 5000]},
    {"sector": 4, "state": "complete", "port": {"name": "Rylos", "class": 0}, "warps": [1]},
    {"sector": 5, "state": "seen", "port": {"name": "Café", "class": 3}, "warps": []},
    {"sector": 4000, "state": "complete", "port": {"name": "Edge←", "class": 3}, "warps": [1]}
  ])"));
  const json unknown_json = Json({"sectors", "--unknown"});
  // ASSERT stops the test here on a wrong size, so that the index below isn't used on an empty
  // array.
  ASSERT_EQ(unknown_json.size(), static_cast<std::size_t>(kSectorCount - 6));
  EXPECT_EQ(unknown_json[0], json::parse(R"({"sector": 6, "state": "unknown", "port": null,
                                             "warps": []})"));
}

// Sector 6 has port class 4 but no name: the class still shows and the row ends after the warps,
// as it does for 5, which has no port at all.
TEST_F(LaterCommandTest, SectorsOfALaterMapShowADumpsNamelessPort) {
  EXPECT_EQ(LaterText({"sectors", "--complete"}),
            "   1  complete  0  2,3                                 Sol\n"
            "   2  complete  1  1,4                                 Alpha\n"
            "   3  complete  3  1,4,5                               Grav\n"
            "   4  complete  9  2,3,6                               Stargate Alpha I\n"
            "   5  complete  -  3,6\n"
            "   6  complete  4  4,5,7\n");
  // Sector 7 has a plotted warp to 8, but the warps column shows "-" because plotted warps aren't
  // listed as the sector's own.
  const std::string seen = LaterText({"sectors", "--seen"});
  EXPECT_EQ(seen, "   7  seen      -  -\n   8  seen      -  -\n   9  seen      -  -\n");
  // Of 12 sectors, 6 are complete and 3 seen, which leaves 3.
  EXPECT_EQ(LaterJson({"sectors", "--unknown"}).size(), 3u);
}

// A universe of 5-digit sectors lists in line: the numbers as wide as its largest, the
// warps' column as wide as seven of them.
TEST_F(LaterCommandTest, SectorsOfAFiveDigitUniverseStayInLine) {
  {
    using namespace sqlite_map;
    // The inner block destroys the store before the command opens wide.db. A size of 20000 is what
    // makes the numbers five digits wide.
    SqliteMapStore map = SqliteMapStore::Create("wide.db", 20000);
    map.BeginBatch();
    const SeenAt at{"game.log", 1, ""};
    // Seven numbers of five digits and six commas take 41 characters, and two spaces follow before
    // the port name. The long list and the single warp must both be padded to that width for the
    // names to line up.
    const std::vector<int> seven = {12345, 20000, 1, 2, 3, 4, 5}, back = {7};
    map.SetComplete(7, seven, WarpSource::kDisplay, at);
    map.SetPort(7, PortFacts{"Sol", 0, "", false}, at);
    map.SetComplete(12345, back, WarpSource::kDisplay, at);
    map.SetPort(12345, PortFacts{"Grav", 3, "SBB", false}, at);
    // The largest sector has neither warps nor port, so its row checks the width of the number and
    // the state alone.
    map.MarkSeen(20000, at);
    map.CommitBatch();
  }
  EXPECT_EQ(Text({"--db", "wide.db", "sectors"}),
            "    7  complete  0  12345,20000,1,2,3,4,5                      Sol\n"
            "12345  complete  3  7                                          Grav\n"
            "20000  seen      -  -\n");
}

}  // namespace
}  // namespace quarnel
