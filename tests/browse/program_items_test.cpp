// Main-menu items 2 and 5 through the whole program: the join only when the catalogue holds
// another database, and the browser showing what a join brought in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keys.h"
#include "shell/program.h"
#include "support/screen_text.h"
#include "support/session_fixture.h"

namespace quarnel {
namespace {

using test::CentredText;
using test::Complete;
using test::Dump;
using test::Entry;
using test::FrameText;
using test::ReadBytes;
using test::RowText;
using test::TextAt;

// Plays the whole program against a script: each test queues keys and checks on the terminal
// first, then Run starts the program in a scratch directory and the Then callbacks look at the
// screen between the keys. The files are compared once Run has returned. A callback that was not
// reached would check nothing, which is why each test also asks whether the script was Drained.
struct ProgramItemsTest : ::testing::Test, test::ScreenHarness<test::FrameRecorder> {
  int Run() { return RunQuarnel(screen, memory); }
  // Returns a copy, so a picture taken at one step can still be compared after the program has
  // drawn over the screen.
  std::vector<Cell> Cells() const { return {screen.Cells().begin(), screen.Cells().end()}; }

  test::ScratchWorkDir dir;
  MemoryGauge memory;
};

TEST_F(ProgramItemsTest, JoinWithOneDatabaseInTheCatalogueShowsNothing) {
  test::WriteCatalogue({Entry("ALPHA", "Only One")});
  test::WriteDatabase("ALPHA.DAT", {{7, Complete(1, "Port")}});
  // Taken before the run, so that the byte comparisons at the end show that the key wrote to
  // neither file.
  const auto catalogue = ReadBytes("MapRef.Dat");
  const auto database = ReadBytes("ALPHA.DAT");
  std::vector<Cell> menu;
  std::size_t frames_before = 0;
  term.Key(keys::Enter)  // the database at start-up
      .Then([&] {
        menu = Cells();
        frames_before = term.frames.size();
      })
      .Key(keys::Char('j'))
      .Then([&] {
        // Goes through the frames recorded since the key rather than the final screen, so a join
        // window that opened and closed again would be found too.
        for (std::size_t f = frames_before; f < term.frames.size(); ++f) {
          EXPECT_NE(FrameText(term.frames[f], 21, 13, 22), "Add Anothe");
          EXPECT_NE(FrameText(term.frames[f], 23, 2, 18), "Database to Add.:");
        }
        EXPECT_EQ(CentredText(screen, 3, "[ Main Menu ]"), "[ Main Menu ]");
        // Outside the menu nothing changed: header line, separator, summary panel.
        for (int row : {1, 2, 20, 21, 22, 23, 24, 25})
          EXPECT_EQ(RowText(screen, row), test::FrameText(menu, row, 1, 80)) << "row " << row;
        EXPECT_EQ(TextAt(screen, 22, 11, 1), "►") << "item 5 is marked\n" << Dump(screen);
      })
      .Key(keys::Escape);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(term.Drained());
  EXPECT_EQ(ReadBytes("MapRef.Dat"), catalogue);
  EXPECT_EQ(ReadBytes("ALPHA.DAT"), database);
}

TEST_F(ProgramItemsTest, JoinedSectorsAreCountedInTheSummaryAndBrowsed) {
  test::WriteCatalogue({Entry("ALPHA", "Mine"), Entry("BETA", "Theirs")});
  // Sector 10 stands in both files, only seen here and complete in BETA, so the join has to
  // replace it; sector 3 is only in ALPHA and 4000, the last sector, only in BETA.
  test::WriteDatabase("ALPHA.DAT", {{3, Complete(0, "Home")}, {10, test::Seen(2, "Glimpsed")}});
  test::WriteDatabase("BETA.DAT", {{10, Complete(2, "Trader")}, {4000, Complete(4, "None")}});
  term.Key(keys::Enter)
      .Then([&] {
        EXPECT_EQ(TextAt(screen, 35, 21, 4), "   1");  // complete
        EXPECT_EQ(TextAt(screen, 32, 22, 4), "   1");  // seen
      })
      .Key(keys::Char('j'))
      .Then([&] {
        EXPECT_EQ(TextAt(screen, 2, 22, 47), "Current Database:ALPHA.DAT     Description:Mine")
            << Dump(screen);
      })
      .Key(keys::Down)
      .Key(keys::Enter)
      .Then([&] { EXPECT_EQ(TextAt(screen, 11, 10, 21), " Add Theirs to Mine? "); })
      .Key(keys::Enter)
      .Then([&] { EXPECT_EQ(TextAt(screen, 31, 7, 18), "█▓▒░ Finished ░▒▓█"); })
      .Key(keys::Space)
      .Then([&] {
        EXPECT_EQ(CentredText(screen, 3, "[ Main Menu ]"), "[ Main Menu ]");
        EXPECT_EQ(TextAt(screen, 11, 21, 3), "  1");   // class 0: sector 3
        EXPECT_EQ(TextAt(screen, 11, 23, 3), "  1");   // class 2: sector 10, joined
        EXPECT_EQ(TextAt(screen, 35, 21, 4), "   3");  // 3, 10 and 4000 complete
        EXPECT_EQ(TextAt(screen, 32, 22, 4), "   0");  // 10 is no longer only seen
        EXPECT_EQ(RowText(screen, 2, 2, 79), std::string(78, ' ')) << "the header stays cleared";
      })
      .Key(keys::Char('b'))
      .Then([&] {
        EXPECT_EQ(CentredText(screen, 2, "[ Sector Browse ]"), "[ Sector Browse ]");
        EXPECT_EQ(RowText(screen, 16, 3, 7), "    3");
        EXPECT_EQ(RowText(screen, 17, 3, 32), "   10 ·  2   · Trader         ");
        // A record of class 4 is listed by its name with the class column left blank.
        EXPECT_EQ(RowText(screen, 18, 3, 32), " 4000 ·      · None           ") << Dump(screen);
        // The row above sector 3 is empty: the list has nothing before its first sector.
        EXPECT_EQ(RowText(screen, 15, 3, 78), std::string(76, ' '));
      })
      .Key(keys::Escape)
      .Key(keys::Escape);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(term.Drained());
  // Read from the file after the program has ended, so the join is proven on disk and not only in
  // the counts on the screen.
  EXPECT_EQ(test::ReadSector("ALPHA.DAT", 10), Complete(2, "Trader"));
  EXPECT_EQ(test::ReadSector("ALPHA.DAT", 4000), Complete(4, "None"));
}

}  // namespace
}  // namespace quarnel
