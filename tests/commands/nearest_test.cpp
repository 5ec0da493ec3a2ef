// nearest as a player or a script runs it.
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

}  // namespace
}  // namespace quarnel
