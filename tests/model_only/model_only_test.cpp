// The model on its own, as a program without a terminal uses it: this binary links only the
// database, the capture rules and the platform (no screen, no widgets, no curses). It makes
// a catalogue and a blank database, opens the database by name for writing, analyses a
// capture log into it, and reads it back with its statistics.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "capture/analyse_log.h"
#include "database/classic_map_database.h"
#include "database/database_file.h"
#include "database/locked_files.h"
#include "database/map_database.h"
#include "map/known_graph.h"
#include "map/routes.h"
#include "platform/text_file.h"

namespace quarnel {
namespace {

// A fresh directory that is the current one for the test.
class WorkDir {
 public:
  WorkDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quarnel-model-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~WorkDir() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }

 private:
  std::filesystem::path path_, previous_;
};

TEST(ModelOnlyTest, ADatabaseOpenedByNameTakesInACaptureLog) {
  WorkDir dir;
  ASSERT_TRUE(CreateCatalogueFile());
  {
    CatalogueFile catalogue;
    ASSERT_TRUE(catalogue.Lock(LockKind::Exclusive));
    MapRefEntry entry;
    entry.InUse = 1;
    entry.FileName = "ALPHA";
    entry.Description = "Without a screen";
    catalogue.Write(0, entry);
  }
  int blocks = 0;
  ASSERT_TRUE(WriteBlankDatabase("ALPHA.DAT", [&] { ++blocks; }));
  EXPECT_EQ(blocks, 50);
  std::ofstream("game.log", std::ios::binary)
      << "Sector 123 in uncharted space\r\nPort : Alpha Cent, Class (BSB) 2\r\n"
         "Beacon  : none\r\nFighters: 10\r\nMines   : 0\r\nNavHaz  : 0%\r\n"
         "Warps lead to : 45, 67, 300\r\n";

  OpenedMap opened = OpenMapNamed("alpha", DatabaseAccess::Write);
  ASSERT_EQ(opened.Result, OpenResult::Opened);
  ClassicMapDatabase* classic = opened.Database->Classic();
  ASSERT_NE(classic, nullptr);
  DatabaseStats stats = SummaryStatsOf(opened.Database->Stats());
  EXPECT_EQ(stats, DatabaseStats{});
  TextFile log;
  log.Open("game.log");
  const LogAnalysis run = AnalyseLog(log, classic->file(), stats);
  log.Close();
  opened.Database->Close();

  EXPECT_EQ(run.Totals.WithAllInfo, 1);
  EXPECT_EQ(run.Totals.PortsOfClass[2], 1);
  EXPECT_EQ(run.Bar.LineCount, 7u);

  opened = OpenMapFile("ALPHA.DAT", DatabaseAccess::Read);
  ASSERT_EQ(opened.Result, OpenResult::Opened);
  const std::vector<SectorView> map = opened.Database->ReadAll();
  const SectorView& sector = map[122];
  EXPECT_EQ(sector.Sector, 123);
  EXPECT_EQ(sector.State, KnownState::Complete);
  EXPECT_EQ(sector.PortClass, 2);
  EXPECT_EQ(sector.PortName, "Alpha Cent");
  EXPECT_EQ(sector.Warps, (std::vector<int>{45, 67, 300}));
  EXPECT_EQ(SummaryStatsOf(opened.Database->Stats()), stats);
  EXPECT_EQ(stats.PortsOfClass[2], 1);
  EXPECT_EQ(stats.SectorsWithAllInfo, 1);

  // The map's own library over the same front door: the analysed sector's known warps.
  const KnownGraph graph(opened.Database->ReadKnownWarps());
  EXPECT_EQ(ShortestRoute(graph, 123, 300, SectorSet()), (Route{123, 300}));
  EXPECT_EQ(ShortestRoute(graph, 300, 123, SectorSet()), std::nullopt);
}

}  // namespace
}  // namespace quarnel
