// catalogue as a player or a script runs it.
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
using test::Entry;

TEST_F(CommandTest, Catalogue) {
  // Byte 0x82 is the e with acute of code page 437 and must come out as UTF-8 in both forms.
  test::WriteCatalogue(
      {Entry("ALPHA", "Test game", {1, 2, 3, 4}), Entry("BETA", "Caf\x82 run", {0, 0, 120, -1})});
  // The description is padded by characters, not bytes: the accented letter takes two bytes in
  // UTF-8 but one column, so the counts of both rows line up. A count of -1 is printed as it is
  // stored.
  EXPECT_EQ(Text({"catalogue"}),
            " 1  ALPHA     Test game                      1      2      3      4\n"
            " 2  BETA      Café run                       0      0    120     -1\n");
  EXPECT_EQ(Json({"catalogue"}), json::parse(R"([
    {"slot": 1, "name": "ALPHA", "description": "Test game", "class_counts": [1, 2, 3, 4]},
    {"slot": 2, "name": "BETA", "description": "Café run", "class_counts": [0, 0, 120, -1]}
  ])"));
}

}  // namespace
}  // namespace quarnel
