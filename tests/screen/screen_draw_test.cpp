// Drawing on the cell screen: text placement and wrapping, areas, frames, blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "screen/screen.h"
#include "support/screen_text.h"
#include "support/terminal_harness.h"

namespace quarnel {
namespace {

using test::Area;
using test::BackAt;
using test::Dump;
using test::ForeAt;
using test::RowText;
using test::TextAt;

// Cells that differ from a blank screen, as "col,row" strings.
std::vector<std::string> Written(const Screen& s) {
  std::vector<std::string> out;
  for (int r = 1; r <= s.ScreenRows(); ++r)
    for (int c = 1; c <= Screen::kColumns; ++c)
      if (s.CellAt(c, r) != Cell{}) out.push_back(std::to_string(c) + "," + std::to_string(r));
  return out;
}

struct ScreenDrawTest : ::testing::Test, test::ScreenHarness<> {};

TEST_F(ScreenDrawTest, StartsBlankLightGreyOnBlack) {
  EXPECT_EQ(screen.ScreenRows(), 25);
  EXPECT_EQ(screen.Cells().size(), 80u * 25u);
  EXPECT_TRUE(Written(screen).empty());
  EXPECT_EQ(screen.ShadowColour(), 8);
  EXPECT_EQ(screen.ToolkitError(), 0);
  EXPECT_EQ(screen.WindowDepth(), 0);
  EXPECT_THROW(screen.CellAt(81, 1), std::out_of_range);
  EXPECT_THROW(screen.CellAt(1, 26), std::out_of_range);
}

TEST_F(ScreenDrawTest, PutTextWritesColoursAndNeverMovesTheCursor) {
  screen.MoveCursor(5, 6);
  screen.PutText(3, 2, 14, 1, "Hello");
  EXPECT_EQ(RowText(screen, 2, 1, 9), "  Hello  ");
  EXPECT_EQ(ForeAt(screen, 3, 2), 14);
  EXPECT_EQ(BackAt(screen, 7, 2), 1);
  EXPECT_EQ(screen.CellAt(8, 2), Cell{});
  screen.PutAttrText(1, 3, 0x9E, "B");  // blinking yellow on blue
  EXPECT_EQ(screen.CellAt(1, 3), (Cell{'B', 0x9E}));
  EXPECT_EQ(Screen::MakeAttr(15, 4), 0x4F);
  int col, row, top, bottom;
  screen.GetCursor(col, row, top, bottom);
  EXPECT_EQ(col, 5);
  EXPECT_EQ(row, 6);
}

TEST_F(ScreenDrawTest, TextPastColumn80ContinuesOnTheNextRow) {
  screen.PutText(78, 1, 7, 0, "ABCDE");
  EXPECT_EQ(TextAt(screen, 78, 1, 3), "ABC");
  EXPECT_EQ(TextAt(screen, 1, 2, 3), "DE ");
}

TEST_F(ScreenDrawTest, NothingIsWrittenOffTheScreen) {
  screen.PutText(79, 25, 7, 1, "ABCD");  // C and D would pass the last cell
  screen.PutText(-1, 3, 7, 1, "xyZW");   // x and y lie left of column 1
  screen.PutText(1, 0, 7, 1, "above");
  screen.PutText(1, 26, 7, 1, "below");
  screen.PutCentred(-4, 7, 1, "gone");
  EXPECT_EQ(TextAt(screen, 79, 25, 2), "AB");
  EXPECT_EQ(TextAt(screen, 1, 3, 2), "ZW");
  EXPECT_EQ(Written(screen), (std::vector<std::string>{"1,3", "2,3", "79,25", "80,25"}))
      << Dump(screen);
}

TEST_F(ScreenDrawTest, PutTextUsesAtMostTheFirst80Characters) {
  std::string long_text(80, 'a');
  long_text += "bbbbb";
  screen.PutText(1, 1, 7, 1, long_text);
  EXPECT_EQ(RowText(screen, 1), std::string(80, 'a'));
  EXPECT_EQ(screen.CellAt(1, 2), Cell{});
  screen.PutText(41, 5, 7, 1, long_text);  // 80 characters wrap once and stop
  EXPECT_EQ(TextAt(screen, 1, 6, 41), std::string(40, 'a') + " ");
}

TEST_F(ScreenDrawTest, PutCentredStartsAt40MinusHalfTheLength) {
  struct Case {
    std::string text;
    int start;
  } cases[] = {{"A", 40}, {"AB", 39}, {"ABC", 39}, {"ABCD", 38}, {std::string(79, 'x'), 1}};
  int row = 1;
  for (const auto& c : cases) {
    screen.PutCentred(row, 7, 0, c.text);
    EXPECT_EQ(screen.CellAt(c.start, row).ch, static_cast<std::uint8_t>(c.text[0])) << c.text;
    if (c.start > 1) {
      EXPECT_EQ(screen.CellAt(c.start - 1, row), Cell{}) << c.text;
    }
    ++row;
  }
  // 80 characters would start at column 0: the first one is dropped, not wrapped back.
  std::string full = "<" + std::string(78, '=') + ">";
  screen.PutCentred(10, 7, 0, full);
  EXPECT_EQ(RowText(screen, 10), full.substr(1) + " ");
  EXPECT_EQ(screen.CellAt(80, 9), Cell{});
}

TEST_F(ScreenDrawTest, PutBetweenCentresInTheSpanOrStartsAtLeft) {
  struct Case {
    int left, right;
    std::string text;
    int start;
  } cases[] = {
      {2, 79, "Hello", 38},                                                 // 2 + (78 - 5) div 2
      {10, 19, "ABC", 13},                                                  // 10 + 7 div 2
      {10, 19, "ABCD", 13},                                                 // 10 + 6 div 2
      {10, 19, "ABCDEFGHIJ", 10},                                           // as long as the span
      {10, 19, "ABCDEFGHIJKL", 10}, {10, 10, "A", 10}, {30, 20, "AB", 30},  // an empty span
  };
  int row = 1;
  for (const auto& c : cases) {
    screen.PutBetween(c.left, c.right, row, 7, 0, c.text);
    EXPECT_EQ(TextAt(screen, c.start, row, static_cast<int>(c.text.size())), c.text)
        << c.left << ".." << c.right << " " << c.text;
    EXPECT_EQ(screen.CellAt(c.start - 1, row), Cell{}) << c.text;
    ++row;
  }
}

TEST_F(ScreenDrawTest, BlankAreaFillsAndStopsAtTheEdges) {
  screen.PutText(1, 1, 7, 0, std::string(80, '#'));
  screen.PutText(1, 2, 7, 0, "keep");
  screen.BlankArea({75, 1, 90, 1}, 15, 1);  // x2 limited to 80: row 2 untouched
  EXPECT_EQ(RowText(screen, 1, 73, 80), "##      ");
  EXPECT_EQ(BackAt(screen, 80, 1), 1);
  EXPECT_EQ(BackAt(screen, 74, 1), 0);
  EXPECT_EQ(TextAt(screen, 1, 2, 4), "keep");

  screen.BlankArea({0, 24, 80, 99}, 0, 3);  // rows limited to ScreenRows
  EXPECT_EQ(BackAt(screen, 1, 24), 3);
  EXPECT_EQ(BackAt(screen, 80, 25), 3);
  EXPECT_EQ(BackAt(screen, 1, 23), 0);
}

TEST_F(ScreenDrawTest, FrameStylesDrawOnlyTheFrame) {
  struct Case {
    int style;
    std::vector<std::string> rows;
  } cases[] = {
      {0, {"    ", " .. ", "    "}},   {1, {"┌──┐", "│..│", "└──┘"}},
      {2, {"╔══╗", "║..║", "╚══╝"}},   {3, {"╓──╖", "║..║", "╙──╜"}},
      {4, {"╒══╕", "│..│", "╘══╛"}},   {'*', {"****", "*..*", "****"}},
      {177, {"▒▒▒▒", "▒..▒", "▒▒▒▒"}},
  };
  for (const auto& c : cases) {
    for (int r = 1; r <= 5; ++r) screen.PutText(1, r, 7, 0, "......");
    screen.DrawBox({2, 2, 5, 4}, 14, 1, c.style);
    EXPECT_EQ(Area(screen, 2, 2, 5, 4), c.rows) << "style " << c.style;
    EXPECT_EQ(RowText(screen, 1, 1, 6), "......");
    EXPECT_EQ(RowText(screen, 5, 1, 6), "......");
    EXPECT_EQ(ForeAt(screen, 5, 4), 14);
    EXPECT_EQ(BackAt(screen, 2, 3), 1);
    EXPECT_EQ(BackAt(screen, 3, 3), 0);
  }
}

TEST_F(ScreenDrawTest, FilledBoxBlanksTheInsideInTheSameColours) {
  for (int r = 1; r <= 5; ++r) screen.PutText(1, r, 7, 0, "......");
  screen.DrawFilledBox({2, 2, 6, 5}, 14, 4, 2);
  EXPECT_EQ(Area(screen, 1, 1, 6, 5),
            (std::vector<std::string>{"......", ".╔═══╗", ".║   ║", ".║   ║", ".╚═══╝"}));
  EXPECT_EQ(ForeAt(screen, 4, 3), 14);
  EXPECT_EQ(BackAt(screen, 4, 4), 4);
}

TEST_F(ScreenDrawTest, BoxesReachingOffTheScreenAreClipped) {
  screen.DrawFilledBox({78, 24, 83, 27}, 7, 1, 1);
  EXPECT_EQ(Area(screen, 77, 23, 80, 25), (std::vector<std::string>{"    ", " ┌──", " │  "}));
  EXPECT_EQ(screen.CellAt(1, 25), Cell{});
  EXPECT_EQ(screen.CellAt(1, 1), Cell{});
}

TEST_F(ScreenDrawTest, DrawVLineCharacterByStyleAndEitherDirection) {
  struct Case {
    int style;
    std::string glyph;
  } cases[] = {{0, " "}, {1, "│"}, {2, "║"}, {3, "│"}, {4, "║"},  {5, "♣"},
               {6, "│"}, {7, "║"}, {8, "│"}, {9, "║"}, {'!', "!"}};
  int col = 1;
  for (const auto& c : cases) {
    screen.DrawVLine(col, 6, 3, 10, 2, c.style);  // y1 below y2
    for (int r = 3; r <= 6; ++r) EXPECT_EQ(TextAt(screen, col, r, 1), c.glyph) << c.style;
    EXPECT_EQ(ForeAt(screen, col, 3), 10);
    EXPECT_EQ(BackAt(screen, col, 6), 2);
    EXPECT_EQ(screen.CellAt(col, 2), Cell{});
    EXPECT_EQ(screen.CellAt(col, 7), Cell{});
    ++col;
  }
}

struct MoveBlockTest : ScreenDrawTest {
  // Row r holds letters from 'A' + r - 1, each column in a colour of its own.
  void SetUp() override {
    for (int r = 1; r <= 4; ++r)
      for (int c = 1; c <= 8; ++c)
        screen.PutText(c, r, c, r % 8, std::string(1, static_cast<char>('A' + r - 1 + c - 1)));
  }
};

TEST_F(MoveBlockTest, RightOverlappingBlanksTheUncoveredSourceKeepingItsColours) {
  screen.MoveBlock({1, 1, 3, 1}, 3, 1);
  EXPECT_EQ(RowText(screen, 1, 1, 8), "  ABCFGH");
  EXPECT_EQ(ForeAt(screen, 1, 1), 1);  // blanked, colour kept
  EXPECT_EQ(ForeAt(screen, 2, 1), 2);
  EXPECT_EQ(ForeAt(screen, 3, 1), 1);  // moved with its cell
  EXPECT_EQ(ForeAt(screen, 5, 1), 3);
}

TEST_F(MoveBlockTest, LeftOverlapping) {
  screen.MoveBlock({4, 1, 6, 1}, 2, 1);
  EXPECT_EQ(RowText(screen, 1, 1, 8), "ADEF  GH");
  EXPECT_EQ(ForeAt(screen, 2, 1), 4);
  EXPECT_EQ(ForeAt(screen, 6, 1), 6);
}

TEST_F(MoveBlockTest, DownAndUpOverlappingInTwoDimensions) {
  screen.MoveBlock({1, 1, 3, 2}, 2, 2);
  EXPECT_EQ(Area(screen, 1, 1, 5, 4),
            (std::vector<std::string>{"   DE", " ABCF", "CBCDG", "DEFGH"}));
  EXPECT_EQ(BackAt(screen, 2, 3), 2);  // B of row 2 came down from row 2's colours

  screen.MoveBlock({2, 3, 4, 4}, 1, 1);
  EXPECT_EQ(Area(screen, 1, 1, 5, 4),
            (std::vector<std::string>{"BCDDE", "EFGCF", "C   G", "D   H"}));
}

TEST_F(MoveBlockTest, CellsMovedOffTheScreenAreDropped) {
  screen.MoveBlock({1, 1, 3, 2}, 79, 25);
  EXPECT_EQ(TextAt(screen, 79, 25, 2), "AB");
  EXPECT_EQ(RowText(screen, 1, 1, 4), "   D");
  EXPECT_EQ(RowText(screen, 2, 1, 4), "   E");
  EXPECT_EQ(screen.CellAt(80, 24), Cell{});
  EXPECT_EQ(screen.CellAt(1, 25), Cell{});
}

TEST_F(ScreenDrawTest, CopyFromAndToScreenTakeTheFirstCells) {
  screen.PutText(1, 1, 14, 1, std::string(80, 'x') + "yyyyy");  // capped at 80
  screen.PutText(1, 2, 14, 1, "yyyyyzzz");
  std::vector<Cell> buffer;
  screen.CopyFromScreen(buffer, 85);
  ASSERT_GE(buffer.size(), 85u);
  EXPECT_EQ(buffer[0], (Cell{'x', 0x1E}));
  EXPECT_EQ(buffer[84], (Cell{'y', 0x1E}));

  screen.BlankArea({1, 1, 80, 25}, 7, 0);
  screen.CopyToScreen(buffer, 85);
  EXPECT_EQ(RowText(screen, 1), std::string(80, 'x'));
  EXPECT_EQ(RowText(screen, 2, 1, 8), "yyyyy   ");

  std::vector<Cell> whole;
  screen.CopyFromScreen(whole, 5000);  // no more than the screen holds
  EXPECT_EQ(whole.size(), 80u * 25u);
  std::vector<Cell> few(3, Cell{'q', 0x70});
  screen.CopyToScreen(few, 100);  // no more than the buffer holds
  EXPECT_EQ(RowText(screen, 1, 1, 5), "qqqxx");
}

}  // namespace
}  // namespace quarnel
