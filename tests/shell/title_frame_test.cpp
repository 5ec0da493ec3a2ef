// The title frame and the summary panel, drawn on a screen of their own.
#include "shell/title_frame.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/screen_text.h"
#include "support/terminal_harness.h"
#include "ui/summary_panel.h"

namespace quarnel {
namespace {

using test::Dump;
using test::RowText;

std::string Lines(int count) {
  std::string line;
  for (int k = 0; k < count; ++k) line += "─";
  return line;
}

struct PanelTest : ::testing::Test, test::ScreenHarness<> {
  PanelTest() { DrawTitleFrame(screen); }
};

TEST_F(PanelTest, FrameTitleAndLabels) {
  EXPECT_EQ(RowText(screen, 1),
            "┌" + Lines(22) + "[ Quarnel (Ver .o11 by Dovrik) ]" + Lines(24) + "┐");
  EXPECT_EQ(test::AttrAt(screen, 24, 1), 0x0F);
  EXPECT_EQ(test::AttrAt(screen, 55, 1), 0x0F);
  EXPECT_EQ(test::AttrAt(screen, 23, 1), 0x1F);
  EXPECT_EQ(RowText(screen, 20), "│" + Lines(78) + "│");
  EXPECT_EQ(RowText(screen, 21),
            "│Port 0 :                              Sectors With Warps out of 4000 (   .  %)│");
  EXPECT_EQ(RowText(screen, 22),
            "│Port 1 :                           Sectors Without Warps out of 4000 (   .  %)│");
  EXPECT_EQ(RowText(screen, 23),
            "│Port 2 :                                   Sectors Total out of 4000 (   .  %)│");
  EXPECT_EQ(RowText(screen, 24),
            "│Port 3 :                                                                      │");
  EXPECT_EQ(RowText(screen, 25, 1, 2), "└─");
  for (int row = 20; row <= 24; ++row)
    for (int col = 2; col <= 79; ++col) ASSERT_EQ(test::AttrAt(screen, col, row), 0x1F);
  EXPECT_EQ(screen.WindowDepth(), 1);
}

TEST_F(PanelTest, NumbersOfANewDatabase) {
  ShowSummaryNumbers(screen, DatabaseStats{});
  EXPECT_EQ(RowText(screen, 21),
            "│Port 0 :   0                        0 Sectors With Warps out of 4000 (  0.00%)│");
  EXPECT_EQ(RowText(screen, 22),
            "│Port 1 :   0                     0 Sectors Without Warps out of 4000 (  0.00%)│");
  EXPECT_EQ(RowText(screen, 23),
            "│Port 2 :   0                             0 Sectors Total out of 4000 (  0.00%)│");
  EXPECT_EQ(RowText(screen, 24),
            "│Port 3 :   0                                                                  │");
}

TEST_F(PanelTest, NumbersOverwriteWhatWasShownBefore) {
  DatabaseStats big;
  big.PortsOfClass = {999, 999, 999, 999};
  big.SectorsWithAllInfo = 2000;
  big.SectorsWithNotAllInfo = 2000;
  ShowSummaryNumbers(screen, big);
  EXPECT_EQ(RowText(screen, 23, 70, 79), " (100.00%)");

  DatabaseStats stats;
  stats.PortsOfClass = {12, 1000, 0, 7};
  stats.SectorsWithAllInfo = 1234;
  stats.SectorsWithNotAllInfo = 66;
  ShowSummaryNumbers(screen, stats);
  EXPECT_EQ(RowText(screen, 21),
            "│Port 0 :  12                     1234 Sectors With Warps out of 4000 ( 30.85%)│");
  EXPECT_EQ(RowText(screen, 22),
            "│Port 1 : 1000                   66 Sectors Without Warps out of 4000 (  1.65%)│")
      << "a class count of 1000 takes columns 11 to 14";
  EXPECT_EQ(RowText(screen, 23),
            "│Port 2 :   0                          1300 Sectors Total out of 4000 ( 32.50%)│");
  EXPECT_EQ(RowText(screen, 24),
            "│Port 3 :   7                                                                  │")
      << Dump(screen);
  for (int row = 21; row <= 23; ++row) EXPECT_EQ(RowText(screen, row, 75, 75), ".") << row;
}

// Running counts of many logs can outgrow their columns; a later, smaller count (after the
// recount, or another database) must not leave digits of the wide one on the panel.
TEST_F(PanelTest, CountsWiderThanTheirColumnsLeaveNothingBehind) {
  DatabaseStats wide;
  wide.PortsOfClass = {0, 0, 0, 4000};
  wide.SectorsWithNotAllInfo = 123456;
  ShowSummaryNumbers(screen, wide);
  EXPECT_EQ(RowText(screen, 22, 32, 37), "123456") << "never cut";
  EXPECT_EQ(RowText(screen, 24, 11, 14), "4000");

  DatabaseStats stats;
  stats.PortsOfClass = {0, 0, 0, 5};
  stats.SectorsWithNotAllInfo = 66;
  ShowSummaryNumbers(screen, stats);

  test::ScreenHarness<> fresh;
  DrawTitleFrame(fresh.screen);
  ShowSummaryNumbers(fresh.screen, stats);
  for (int row = 21; row <= 24; ++row)
    EXPECT_EQ(RowText(screen, row), RowText(fresh.screen, row)) << Dump(screen);
}

// Running counts past 40,000 displays would give 1000.00 and more: the figure stops at
// 999.99, and "%)" and the frame's right edge stay.
TEST_F(PanelTest, PercentagesAboveTheTemplateKeepTheFrameIntact) {
  DatabaseStats stats;
  stats.SectorsWithAllInfo = 40000;
  stats.SectorsWithNotAllInfo = 4000000;
  ShowSummaryNumbers(screen, stats);
  for (int row = 21; row <= 23; ++row)
    EXPECT_EQ(RowText(screen, row, 70, 80), " (999.99%)│") << "row " << row << "\n" << Dump(screen);
  EXPECT_EQ(RowText(screen, 24, 80, 80), "│");
  EXPECT_EQ(RowText(screen, 25, 1, 2), "└─");
}

TEST_F(PanelTest, AllSectorsKnown) {
  DatabaseStats stats;
  stats.SectorsWithAllInfo = 4000;
  ShowSummaryNumbers(screen, stats);
  EXPECT_EQ(RowText(screen, 21, 66, 80), "4000 (100.00%)│");
  EXPECT_EQ(RowText(screen, 23, 66, 80), "4000 (100.00%)│");
  EXPECT_EQ(RowText(screen, 22, 66, 80), "4000 (  0.00%)│");
}

}  // namespace
}  // namespace quarnel
