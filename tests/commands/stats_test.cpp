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

}  // namespace
}  // namespace quarnel
