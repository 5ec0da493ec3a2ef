// path as a player or a script runs it.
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
using ::testing::HasSubstr;

// Asks path for shortest routes and compares the route lines, the JSON, the reasons given for a
// missing route and the exit status. The classic map serves for ties, --all and --avoid; the later
// map adds steps known only from a plot and sectors with hazards. Where routes are equally short,
// the expected one goes through the lower sector number, as 1 > 2 > 4 before 1 > 3 > 4.
TEST_F(CommandTest, Path) {
  EXPECT_EQ(Text({"path", "1", "4"}), "1 > 2 > 4 (2 hops)\n");
  EXPECT_EQ(Text({"path", "4000", "2"}), "4000 > 1 > 2 (2 hops)\n");
  EXPECT_EQ(Text({"path", "3", "1"}), "3 > 1 (1 hop)\n");
  // A path from a sector to itself needs no warps, so it succeeds even for 5, whose warps are not
  // known.
  EXPECT_EQ(Text({"path", "5", "5"}), "5 (0 hops)\n");
  EXPECT_EQ(Text({"path", "1", "4", "--avoid", "2"}), "1 > 3 > 4 (2 hops)\n");
  EXPECT_EQ(Text({"path", "1", "4", "--all"}), "1 > 2 > 4 (2 hops)\n1 > 3 > 4 (2 hops)\n");
  // --avoid may be repeated and takes single sectors as well as ranges.
  EXPECT_EQ(Text({"path", "1", "4", "--all", "--avoid", "3", "--avoid", "7-9"}),
            "1 > 2 > 4 (2 hops)\n");
  EXPECT_EQ(Json({"path", "1", "4"}),
            json::parse(R"({"from": 1, "to": 4, "hops": 2, "paths": [[1, 2, 4]]})"));
  // Only the --all form carries "stopped"; the plain form above has no such member.
  EXPECT_EQ(Json({"path", "1", "4", "--all"}),
            json::parse(R"({"from": 1, "to": 4, "hops": 2, "paths": [[1, 2, 4], [1, 3, 4]],
                            "stopped": false})"));
  EXPECT_EQ(Json({"path", "5", "5"}),
            json::parse(R"({"from": 5, "to": 5, "hops": 0, "paths": [[5]]})"));
}

TEST_F(CommandTest, NoPathIsStatusOneAndSaysWhyWhereTheMapShowsIt) {
  // The note gives one reason even where several sectors are to blame: with 2-3 avoided it names 2
  // alone.
  const struct {
    std::vector<std::string> args;
    const char* note;
  } cases[] = {
      {{"path", "1", "5"}, "no known path from 1 to 5 (no known warp leads into 5)"},
      {{"path", "5", "1"},
       "no known path from 5 to 1 (sector 5 is seen only: its warps are not known)"},
      {{"path", "6", "1"},
       "no known path from 6 to 1 (sector 6 was never seen: its warps are not known)"},
      {{"path", "1", "4", "--avoid", "2-3"}, "no known path from 1 to 4 (sector 2 is avoided)"},
      {{"path", "4000", "3", "--avoid", "1"}, "no known path from 4000 to 3 (sector 1 is avoided)"},
  };
  for (const auto& c : cases) {
    const test::Ran ran = Run(c.args);
    EXPECT_EQ(ran.status, 1) << c.note;
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "quarnel: " + std::string(c.note) + "\n");
  }
  // Without a route hops is null, not 0, because 0 is the true answer for a path from a sector to
  // itself.
  EXPECT_EQ(Json({"path", "1", "4", "--avoid", "2-3"}, 1),
            json::parse(R"({"from": 1, "to": 4, "hops": null, "paths": []})"));
  EXPECT_EQ(Json({"path", "2", "5", "--all"}, 1),
            json::parse(R"({"from": 2, "to": 5, "hops": null, "paths": [], "stopped": false})"));
}

TEST_F(LaterCommandTest, PathOverALaterMapTakesPlotStepsAndMarksThem) {
  EXPECT_EQ(LaterText({"path", "6", "8"}), "6 > 7 ~> 8 (2 hops)\n");
  // plot_only holds one flag for a step, so it is one shorter than its path: 6 to 7 is a known
  // warp, 7 to 8 comes from a plot and is the step written ~> in the text.
  EXPECT_EQ(LaterJson({"path", "6", "8"}), json::parse(R"({"from": 6, "to": 8, "hops": 2,
      "paths": [[6, 7, 8]], "plot_only": [[false, true]]})"));
  EXPECT_EQ(LaterText({"path", "1", "6"}), "1 > 2 > 4 > 6 (3 hops)\n");
  const test::Ran beyond = RunLater({"path", "1", "13"});
  EXPECT_EQ(beyond.status, 64);
  EXPECT_THAT(beyond.err, HasSubstr("TO"));
}

TEST_F(LaterCommandTest, PathAvoidsHazardsButEntersItsEnds) {
  struct Case {
    std::vector<std::string> args;
    // Empty when no route is expected; the loop then wants status 1 instead of 0.
    std::string route;
  };
  // 3 holds another player's fighters and NavHaz, 5 mines.
  const Case cases[] = {
      {{"path", "1", "5"}, "1 > 3 > 5 (2 hops)\n"},
      {{"path", "1", "5", "--avoid-hazards"}, "1 > 2 > 4 > 6 > 5 (4 hops)\n"},
      {{"path", "3", "1", "--avoid-hazards"}, "3 > 1 (1 hop)\n"},
      {{"path", "1", "6", "--avoid-hazards", "--avoid", "4"}, ""},
  };
  // Hazards close a sector only as a way through. The second case goes round 3 but still ends in
  // 5, and the third starts in 3. In the last, 3 is closed by its hazard and 4 by --avoid, which
  // leaves no way to 6.
  for (const Case& c : cases) {
    const test::Ran ran = RunLater(c.args);
    EXPECT_EQ(ran.out, c.route) << c.args.back();
    EXPECT_EQ(ran.status, c.route.empty() ? 1 : 0) << c.args.back();
  }
}

}  // namespace
}  // namespace quarnel
