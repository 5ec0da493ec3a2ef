// deadends as a player or a script runs it.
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

// Runs the deadends command once as text and once as JSON over the same fixture data and expects
// the same three sector and warp pairs. The text is compared exactly, which fixes the
// right-aligned columns; the JSON is parsed first, so spacing does not matter.
TEST_F(CommandTest, DeadEnds) {
  EXPECT_EQ(Text({"deadends"}),
            "   2     4\n"
            "   4     1\n"
            "4000     1\n");
  EXPECT_EQ(Json({"deadends"}), json::parse(R"([{"sector": 2, "warp": 4}, {"sector": 4,
                                              "warp": 1}, {"sector": 4000, "warp": 1}])"));
}

}  // namespace
}  // namespace quarnel
