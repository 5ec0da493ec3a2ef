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

}  // namespace
}  // namespace quarnel
