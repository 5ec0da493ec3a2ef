// The server's answers as JSON over a small map: what each holds, and texts that stay text.
#include "serve/map_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "database/classic_map_database.h"
#include "serve/map_answers.h"
#include "serve_fixture.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

using nlohmann::json;

// Writes the small map to SMALL.DAT in the current folder and reads it back through the database
// code, so the answers come from a real file. The map object is destroyed on return while the
// tests go on asking the answers, so MapAnswers must hold for itself what it read.
MapAnswers SmallAnswers() {
  test::WriteDatabase("SMALL.DAT", test::SmallMap());
  std::unique_ptr<MapDatabase> map =
      OpenMapDatabaseOrThrow(ChoiceOfPath("SMALL.DAT"), DatabaseAccess::Read);
  return ReadMapAnswers(*map);
}

// No byte that could end a string early, open markup or break a line.
void ExpectPlain(const std::string& text) {
  for (char c : text) {
    EXPECT_FALSE(c == '<' || c == '>' || c == '&') << text;
    // Where char is signed, a byte from 0x80 up is negative and would fail here without the cast.
    // 0x7f passes.
    EXPECT_GE(static_cast<unsigned char>(c), 0x20) << text;
  }
}

// gtest builds a new fixture for each test, so dir_ exists before the body writes SMALL.DAT and is
// destroyed after it, though no test names it.
class MapJsonTest : public ::testing::Test {
 protected:
  test::ScratchWorkDir dir_;
};

TEST_F(MapJsonTest, TheMapHoldsKnownSectorsTheFrontierAndPositions) {
  const MapAnswers map = SmallAnswers();
  // Only 1, 2 and 4 are given places, so 5, 6 and 7 must come out with no x or y at all. 10.125 is
  // exact in binary and lies halfway between two hundredths, which pins the rounding: 10.13, not
  // 10.12.
  const Positions positions = {{1, {0, 0}}, {2, {10.125, -3}}, {4, {1, 2}}};
  const std::string text = MapJson(map, positions, 7);
  ExpectPlain(text);
  const json answer = json::parse(text);
  EXPECT_EQ(answer["sectorCount"], 4000);
  EXPECT_EQ(answer["version"], 7);
  EXPECT_TRUE(answer["current"].is_null());
  // The list is in order of sector number but not indexed by it: 1, 2, 3, then 7 at index 3.
  ASSERT_EQ(answer["sectors"].size(), 4u);
  EXPECT_EQ(answer["sectors"][0],
            json::parse(R"({"sector":1,"state":"complete","class":0,"name":"Sol",
                            "warps":[2,3,4],"x":0.0,"y":0.0})"));
  EXPECT_EQ(answer["sectors"][1]["name"], "A<b>&c");
  EXPECT_EQ(answer["sectors"][1]["x"], 10.13);
  EXPECT_EQ(answer["sectors"][3],
            json::parse(R"({"sector":7,"state":"seen","class":2,"name":"Seen","warps":[]})"));
  // 4, 5 and 6 are known only as targets of the warps 1 to 4, 2 to 5 and 3 to 6.
  EXPECT_EQ(answer["frontier"],
            json::parse(R"([{"sector":4,"x":1.0,"y":2.0},{"sector":5},{"sector":6}])"));
}

TEST_F(MapJsonTest, NamesWithMarkupAndControlBytesStayText) {
  test::WriteDatabase("SMALL.DAT", test::SmallMap());
  std::vector<SectorView> views = SmallAnswers().Sectors();
  // The &amp; must come back as those five characters, not as a bare &, and the quote and
  // backslash must not end the JSON string early.
  const std::string name = "<script>\"x\\\"</script>&amp;\x01\n\x1b[0m\x7f";
  views[0].PortName = name;
  std::unique_ptr<MapDatabase> db =
      OpenMapDatabaseOrThrow(ChoiceOfPath("SMALL.DAT"), DatabaseAccess::Read);
  // The second argument is the current sector; the {} given in a later test leaves it unset.
  const MapAnswers map(views, 1);
  for (const std::string& text : {MapJson(map, {}, 1), SectorJson(map, 1)}) {
    ExpectPlain(text);
    const json answer = json::parse(text);
    // A map's answer keeps the name inside its sectors list, a sector's report at the top level.
    EXPECT_EQ(answer.contains("sectors") ? answer["sectors"][0]["name"] : answer["name"], name);
  }
  EXPECT_EQ(json::parse(MapJson(map, {}, 1))["current"], 1);
  ExpectPlain(ErrorJson("no <sector> & \x02"));
  EXPECT_EQ(json::parse(ErrorJson("no <sector>"))["error"], "no <sector>");
}

TEST_F(MapJsonTest, ASectorsReportHasItsWarpsBothWays) {
  const MapAnswers map = SmallAnswers();
  // The ways in are gathered from the other sectors' warps: 1 and 2 lead to 3, but 6, which 3
  // leads to, has no known warp back.
  EXPECT_EQ(json::parse(SectorJson(map, 3)),
            json::parse(R"({"sector":3,"state":"complete","class":2,"name":"Beta",
                            "warpsOut":[1,2,6],"warpsIn":[1,2]})"));
  // A sector nobody has reported still gets an answer. Its class is null, since 0 is a real class,
  // the one sector 1 has.
  EXPECT_EQ(json::parse(SectorJson(map, 5)),
            json::parse(R"({"sector":5,"state":"unknown","class":null,"name":"",
                            "warpsOut":[],"warpsIn":[2]})"));
}

TEST_F(MapJsonTest, ALaterGamesFactsAreInItsReport) {
  test::WriteDatabase("SMALL.DAT", test::SmallMap());
  std::vector<SectorView> views = SmallAnswers().Sectors();
  LaterSectorFacts later;
  later.Beacon = "FedSpace";
  later.PortPattern = "BSB";
  // Slot 1 is organics. Slot 0, fuel ore, stays unset and must come out as null rather than as
  // zeros.
  later.Report[1] = ProductReport{true, 2500, 100, SeenAt{}};
  later.Lines = {{"Fighters", "20 (yours) [Defensive]"}};
  later.Seen = SeenAt{"game.log", 12, "00:00:00"};
  views[0].Later = later;
  std::unique_ptr<MapDatabase> db =
      OpenMapDatabaseOrThrow(ChoiceOfPath("SMALL.DAT"), DatabaseAccess::Read);
  const json report = json::parse(SectorJson(MapAnswers(views, {}), 1));
  EXPECT_EQ(report["later"]["pattern"], "BSB");
  EXPECT_TRUE(report["later"]["report"]["fuelOre"].is_null());
  EXPECT_EQ(report["later"]["report"]["organics"],
            json::parse(R"({"buying":true,"quantity":2500,"percent":100})"));
  EXPECT_EQ(report["later"]["lines"][0]["text"], "20 (yours) [Defensive]");
  EXPECT_EQ(report["later"]["seen"]["line"], 12);
}

TEST_F(MapJsonTest, RoutesAsPathGivesThemWithTheirAvoids) {
  const MapAnswers map = SmallAnswers();
  struct Case {
    RouteQuestion Question;
    const char* Json;
  };
  // The raw strings need the j delimiter because the text "(2 hops)" puts a parenthesis right
  // before a quote, which would end a plain R"( string. No route gives null hops and no paths,
  // while a sector to itself is a route of 0 hops.
  const Case cases[] = {
      {{1, 5, ""},
       R"j({"from":1,"to":5,"avoid":"","hops":2,"paths":[[1,2,5]],"text":"1 > 2 > 5 (2 hops)"})j"},
      {{3, 5, "1"},
       R"j({"from":3,"to":5,"avoid":"1","hops":2,"paths":[[3,2,5]],"text":"3 > 2 > 5 (2 hops)"})j"},
      {{1, 5, "2"}, R"j({"from":1,"to":5,"avoid":"2","hops":null,"paths":[],"text":""})j"},
      {{4, 1, ""}, R"j({"from":4,"to":1,"avoid":"","hops":null,"paths":[],"text":""})j"},
      {{2, 2, ""}, R"j({"from":2,"to":2,"avoid":"","hops":0,"paths":[[2]],"text":"2 (0 hops)"})j"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(json::parse(RouteJson(c.Question, map.Route(c.Question))), json::parse(c.Json))
        << c.Json;
}

TEST_F(MapJsonTest, ARouteQuestionTheMapCannotTakeSaysWhy) {
  const MapAnswers map = SmallAnswers();
  struct Case {
    RouteQuestion Question;
    const char* Message;
  };
  // 0 and 4001 lie just outside the map's 4000 sectors. An empty item and a backward range are
  // malformed lists; 1-3 is well formed but takes in FROM.
  const Case cases[] = {
      {{0, 5, ""}, "FROM must be a sector from 1 to 4000"},
      {{1, 4001, ""}, "TO must be a sector from 1 to 4000"},
      {{1, 5, "2,,3"}, "avoid: "},
      {{1, 5, "9-3"}, "avoid: "},
      {{1, 5, "1-3"}, "avoid holds FROM (1)"},
      {{1, 5, "5"}, "avoid holds TO (5)"},
  };
  for (const Case& c : cases) {
    try {
      map.Route(c.Question);
      ADD_FAILURE() << c.Message;
    } catch (const MapQuestionError& error) {
      // Only the start is compared, so the wording after "avoid: " is free to change. Another type
      // of exception is not caught here and fails the test.
      EXPECT_TRUE(std::string(error.what()).starts_with(c.Message)) << error.what();
    }
  }
}

}  // namespace
}  // namespace quarnel
