// The headless analysis apart from the files: its progress line and its totals.
#include "commands/log_analysis.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quarnel {
namespace {

TEST(ProgressTextTest, NameShareAndSpeed) {
  const struct {
    std::uint64_t read, size;
    double seconds;
    const char* text;
  } cases[] = {
      {0, 1000, 0.0, "game.log    0%  0.0 MB/s"},
      {370, 1000, 0.0001, "game.log   37%  3.7 MB/s"},
      {25'000'000, 50'000'000, 0.1, "game.log   50%  250.0 MB/s"},
      {1000, 1000, 1.0, "game.log  100%  0.0 MB/s"},
      {0, 0, 0.5, "game.log  100%  0.0 MB/s"},  // an empty log is read at once
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgressText("game.log", c.read, c.size, c.seconds), c.text);
}

TEST(LogTotalsTest, TheTotalsScreenFiguresAsJson) {
  LogAnalysis totals;
  totals.Totals.PortsOfClass = {1, 2, 3, 4};
  totals.Totals.ClassifiedTotal = 10;
  totals.Totals.WithAllInfo = 12;
  totals.Totals.WithNotAllInfo = 5;
  totals.Bar.LineCount = 70000;
  EXPECT_EQ(nlohmann::json::parse(JsonText(LogTotalsJson("a.log", totals))),
            nlohmann::json::parse(R"({"log": "a.log", "ports_of_class": [1, 2, 3, 4],
              "classified_total": 10, "with_all_info": 12, "with_not_all_info": 5,
              "found_total": 17, "lines": 70000, "sector_lines": 0, "complete_sector_lines": 0,
              "later_game_sector_lines": 0, "note": null})"));
  EXPECT_EQ(LogTotalsText("a\x1B.log", totals).substr(0, 10), "a\\x1B.log\n")
      << "a log's name never reaches the terminal raw";
}

TEST(LogTotalsTest, TheNoteCountsInWordsWithThousandsGrouped) {
  LogAnalysis totals;
  totals.Bar.LineCount = 12430;
  totals.Totals.SectorLines = 1;
  totals.Totals.LaterGameSectorLines = 1;
  EXPECT_EQ(NoDisplayNote("game.log", totals),
            "no sector display found in game.log (12,430 lines); 1 line looks like the later "
            "game's sector display (\"Sector  : 190 in ...\"), which this database cannot read; "
            "`quarnel new FILE.db` makes a map of the later game");
  totals.Bar.LineCount = 1;
  totals.Totals.LaterGameSectorLines = 0;
  EXPECT_EQ(NoDisplayNote("game.log", totals),
            "no sector display found in game.log (1 line); 1 line holds \"Sector\", none laid out "
            "as a sector display");
  totals.Totals.CompleteSectorLines = 1;
  EXPECT_EQ(NoDisplayNote("game.log", totals), std::nullopt)
      << "displays of sectors already complete are displays";
}

}  // namespace
}  // namespace quarnel
