// A small map of the later game for the commands to answer over: a .db file written
// through its store, in the scratch directory beside the classic fixture.
//
//   1 Sol (class 0)       -> 2, 3        FedSpace beacon
//   2 Alpha (1, BBS)      -> 1, 4        full report, buys ore at 80%
//   3 Grav (3, SBB)       -> 1, 4, 5     Zyrain's fighters: a hazard
//   4 Stargate (9)        -> 2, 3, 6     StarDock
//   5 (no port)           -> 3, 6        mines: a hazard
//   6 class 4 from a dump -> 4, 5, 7     no name, pattern SSB
//   7 seen                -> 8 by a plot only
//   8 seen by the plot; 9 a density scan; 10 to 12 unknown
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "database/sqlite_connection.h"
#include "database/sqlite_map_store.h"

namespace quarnel {

struct LaterCommandTest : CommandTest {
  static constexpr const char* kFile = "later.db";

  LaterCommandTest() { WriteLater(); }

  // Every map a test leaves is whole and keeps its references.
  void TearDown() override {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().extension() != ".db") continue;
      sqlite_map::Connection check(entry.path(), sqlite_map::Connection::Mode::kReadOnly, 0);
      EXPECT_EQ(check.QueryText("PRAGMA integrity_check"), "ok") << entry.path();
      EXPECT_EQ(check.QueryText("PRAGMA foreign_key_check"), "") << entry.path();
    }
  }

  static SeenAt At(long line, std::string time = "") { return {"game.log", line, std::move(time)}; }

  static void WriteLater() {
    using namespace sqlite_map;
    SqliteMapStore map = SqliteMapStore::Create(kFile, 12);
    map.BeginBatch();
    const auto complete = [&map](int sector, std::vector<int> warps, long line) {
      map.SetComplete(sector, warps, WarpSource::kDisplay, At(line, "12:00:00"));
    };
    complete(1, {2, 3}, 1);
    map.SetPort(1, PortFacts{"Sol", 0, "", false}, At(1));
    map.SetDisplay(1,
                   DisplayFacts{"The Federation.",
                                "FedSpace",
                                std::nullopt,
                                std::nullopt,
                                std::nullopt,
                                {{"Planets", "(M) Terra"}}},
                   At(1));
    complete(2, {1, 4}, 2);
    map.SetPort(2, PortFacts{"Alpha", 1, "BBS", false}, At(2));
    map.SetPortReport(2, 0, {true, 1200, 80, At(3, "12:00:00")});
    map.SetPortReport(2, 1, {true, 900, 40, At(3, "12:00:00")});
    map.SetPortReport(2, 2, {false, 2500, 100, At(3, "12:00:00")});
    complete(3, {1, 4, 5}, 4);
    map.SetPort(3, PortFacts{"Grav", 3, "SBB", false}, At(4));
    map.SetDisplay(3,
                   DisplayFacts{"uncharted space.",
                                "",
                                Fighters{20, "Zyrain", "Offensive"},
                                std::nullopt,
                                5,
                                {{"Traders", "Captain Zyrain, w/ 500 ftrs"}}},
                   At(4));
    complete(4, {2, 3, 6}, 5);
    map.SetPort(4, PortFacts{"Stargate Alpha I", 9, "", true}, At(5));
    complete(5, {3, 6}, 6);
    map.SetDisplay(5, DisplayFacts{"uncharted space.", "", std::nullopt, 10, std::nullopt, {}},
                   At(6));
    complete(6, {4, 5, 7}, 7);
    map.SetPortClassIfUnknown(6, 4, "SSB", At(8));
    map.AddPlotStep(7, 8, At(9));
    map.SetDensity(9, {1500, 2, 0, false}, At(10));
    map.SetNewestTime("12:30:00");
    map.CommitBatch();
  }

  test::Ran RunLater(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--db", kFile});
    return Run(args);
  }
  std::string LaterText(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--db", kFile});
    return Text(args);
  }
  nlohmann::json LaterJson(std::vector<std::string> args, int status = 0) const {
    args.insert(args.begin(), {"--db", kFile});
    return Json(args, status);
  }
};

}  // namespace quarnel
