// pairs as a player or a script runs it, over the small later map.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "later_fixture.h"

namespace quarnel {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// 2 (BBS) trades with 3 (SBB) and with 6 (SSB, a dump's), two hops each; 3 and 6 do not
// trade; 1 and 4 are classes 0 and 9.
TEST_F(LaterCommandTest, PairsWithinHopsRankedByTheirReports) {
  const test::Ran adjacent = RunLater({"pairs"});
  EXPECT_EQ(adjacent.status, 1);
  EXPECT_EQ(adjacent.out, "");
  EXPECT_THAT(adjacent.err, HasSubstr("no ports that trade"));
  EXPECT_EQ(LaterText({"pairs", "--within", "2"}),
            "    2      3  2 hops   equ / ore          90%   2 > 1 > 3  back 3 > 1 > 2\n"
            "    2      6  2 hops   equ / ore,org      73%   2 > 4 > 6  back 6 > 4 > 2\n");
  EXPECT_EQ(LaterJson({"pairs", "--within", "2", "--count", "1"}), json::parse(R"([
    {"first": 2, "second": 3, "hops": 2, "first_sells": ["equipment"],
     "second_sells": ["ore"], "percent": 90, "there": [2, 1, 3], "back": [3, 1, 2]}])"));
  EXPECT_EQ(LaterJson({"pairs"}, 1), json::array());
}

// The routes between the pairs keep out of --avoid and go through no hazard (3's
// fighters, 5's mines) with --avoid-hazards, as path's do; a port itself avoided is in no
// pair, and one with a hazard still trades.
TEST_F(LaterCommandTest, PairsRoutesHonourAvoidAndHazards) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"--within", "2", "--avoid", "1"},
       "    2      3  2 hops   equ / ore          90%   2 > 4 > 3  back 3 > 4 > 2\n"
       "    2      6  2 hops   equ / ore,org      73%   2 > 4 > 6  back 6 > 4 > 2\n"},
      {{"--within", "4", "--avoid", "4"},
       "    2      3  2 hops   equ / ore          90%   2 > 1 > 3  back 3 > 1 > 2\n"
       "    2      6  4 hops   equ / ore,org      73%   2 > 1 > 3 > 5 > 6  back 6 > 5 > 3 > 1 "
       "> 2\n"},
      {{"--within", "4", "--avoid", "4", "--avoid-hazards"},
       "    2      3  2 hops   equ / ore          90%   2 > 1 > 3  back 3 > 1 > 2\n"},
      {{"--within", "4", "--avoid", "2"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"pairs"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::Ran ran = RunLater(args);
    EXPECT_EQ(ran.out, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(ran.status, c.out.empty() ? 1 : 0) << testing::PrintToString(c.args);
  }
  const test::Ran outside = RunLater({"pairs", "--avoid", "13"});
  EXPECT_EQ(outside.status, 64);
  EXPECT_THAT(outside.err, HasSubstr("--avoid"));
}

TEST_F(LaterCommandTest, PairsRefusesAClassicFileAndHopsBeyondTheUniverse) {
  const test::Ran classic = Run({"pairs"});
  EXPECT_EQ(classic.status, 64);
  EXPECT_THAT(classic.err, HasSubstr("needs a map of the later game"));
  const test::Ran far = RunLater({"pairs", "--within", "13"});
  EXPECT_EQ(far.status, 64);
  EXPECT_THAT(far.err, HasSubstr("--within"));
}

}  // namespace
}  // namespace quarnel
