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
#include "later_fixture.h"
#include "run_quarnel.h"
#include "support/database_files.h"

namespace quarnel {
namespace {

using nlohmann::json;
using test::Complete;
using test::Seen;
using ::testing::HasSubstr;

// Asks nearest for the closest sectors of a kind and compares the text, the JSON, the messages and
// the exit status. The first two tests use a classic map, the others mostly a map of the later
// game. Targets come by hops and then by sector number, so their order is part of what is
// expected. Status 1 means that nothing was found, 64 that the arguments were refused.
TEST_F(CommandTest, Nearest) {
  // 3 has no port itself; 4 and 1 are one hop away, and 1 comes first.
  EXPECT_EQ(Text({"nearest", "3", "--port"}),
            "   1  1 hop    3 > 1\n"
            "   4  1 hop    3 > 4\n"
            "   2  2 hops   3 > 1 > 2\n");
  EXPECT_EQ(Text({"nearest", "4", "--class", "2", "--count", "1"}), "   1  1 hop    4 > 1\n");
  // The start counts as a target at 0 hops. Keeping out of 2 removes it as a target and as a way
  // through, so 4 is reached by way of 3.
  EXPECT_EQ(Text({"nearest", "1", "--port", "--count", "2", "--avoid", "2"}),
            "   1  0 hops   1\n"
            "   4  2 hops   1 > 3 > 4\n");
  // Class 0 is a class like the others here, not the absence of a filter.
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
  // Both kinds of unexplored sector count: 9 is only seen, and 7 has no record and is known just
  // from 2's warps.
  EXPECT_EQ(Text({"nearest", "1", "--unexplored"}),
            "   9  1 hop    1 > 9\n"
            "   7  2 hops   1 > 2 > 7\n");
  const test::Ran ran = Run({"nearest", "1", "--class", "3"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err, "quarnel: nothing of that kind within known reach\n");
  // With nothing found the JSON form still prints an empty array, where the text form leaves
  // standard output empty.
  EXPECT_EQ(Json({"nearest", "1", "--class", "3"}, 1), json::array());
}

TEST_F(LaterCommandTest, NearestOfTheLaterGamesKinds) {
  struct Case {
    std::vector<std::string> kind;
    std::vector<int> sectors;
  };
  // Sectors stand in the order found from 1. Two conditions must both hold: 2 and 3 buy organics,
  // but only 2 also sells equipment, so that row expects 2 alone.
  const Case cases[] = {
      {{"--class", "4"}, {6}},  // known from a dump only: a class, no name
      {{"--class", "9"}, {4}},
      {{"--stardock"}, {4}},
      {{"--sells", "ore"}, {3, 6}},
      {{"--sells", "Fuel"}, {3, 6}},
      {{"--buys", "equ"}, {3, 6}},
      {{"--buys", "ore"}, {2}},  // Sol at 1 is class 0: no part of trade
      {{"--sells", "equipment", "--buys", "organics"}, {2}},
      {{"--port"}, {1, 2, 3, 4, 6}},
  };
  for (const Case& c : cases) {
    // The count must exceed the longest row, five sectors, or matches would be cut off, and must
    // stay within the map's 12 sectors, since a larger count than the universe is refused.
    std::vector<std::string> args = {"nearest", "1", "--count", "9"};
    args.insert(args.end(), c.kind.begin(), c.kind.end());
    std::vector<int> found;
    for (const json& target : LaterJson(args)) found.push_back(target["sector"].get<int>());
    EXPECT_EQ(found, c.sectors) << c.kind.front();
  }
  EXPECT_EQ(LaterText({"nearest", "1", "--class", "4"}), "   6  3 hops   1 > 2 > 4 > 6\n");
  // A plot's step is a known warp: from 7 the way leads to 8 and no further.
  EXPECT_EQ(LaterJson({"nearest", "7", "--unexplored"}), json::parse(R"([
    {"sector": 7, "hops": 0, "path": [7]}, {"sector": 8, "hops": 1, "path": [7, 8]}])"));
  EXPECT_EQ(LaterJson({"nearest", "7", "--port"}, 1), json::array());
}

TEST_F(LaterCommandTest, NearestInAUniverseSmallerThanItsDefaultCount) {
  EXPECT_EQ(Text({"new", "tiny.db", "--sectors", "3"}), "");
  // A line is a sector followed by its warps. Sector 3 has no line of its own, so it stays
  // unexplored and is reached through 2.
  std::ofstream("tiny.txt") << "1 2\n2 1 3\n";
  Text({"--db", "tiny.db", "import", "--warps", "tiny.txt"});
  EXPECT_EQ(Json({"--db", "tiny.db", "nearest", "1", "--unexplored"}),
            json::parse(R"([{"sector": 3, "hops": 2, "path": [1, 2, 3]}])"));
  // A count the user gives is held to the universe's size: 6 is refused where there are 3 sectors,
  // though the run without --count went through.
  EXPECT_EQ(Run({"--db", "tiny.db", "nearest", "1", "--unexplored", "--count", "6"}).status, 64);
}

TEST_F(LaterCommandTest, NearestRefusesWhatTheMapCannotAnswer) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The limits depend on the map: class 9 exists in the later game and 10 does not, while a
  // classic file, used by the last three rows, already refuses 5. Sector 13 is one past the map's
  // 12.
  const Case cases[] = {
      {{"--db", kFile, "nearest", "1", "--sells", "gold"}, "'gold' is no product"},
      {{"--db", kFile, "nearest", "1", "--class", "10"}, "--class"},
      {{"--db", kFile, "nearest", "13", "--port"}, "FROM"},
      {{"--db", kFile, "nearest", "1", "--stardock", "--port"}, "excludes"},
      {{"nearest", "1", "--class", "5"}, "--class"},
      {{"nearest", "1", "--sells", "ore"}, "--sells needs a map of the later game"},
      {{"nearest", "1", "--stardock"}, "--stardock needs a map of the later game"},
  };
  for (const Case& c : cases) {
    const test::Ran ran = Run(c.args);
    EXPECT_EQ(ran.status, 64) << c.message;
    EXPECT_THAT(ran.err, HasSubstr(c.message));
  }
}

}  // namespace
}  // namespace quarnel
