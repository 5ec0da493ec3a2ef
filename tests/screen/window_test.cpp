// The window stack: what a push draws and saves, the shadow, the growing push, popping.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "screen/scripted_terminal.h"
#include "support/screen_text.h"
#include "support/terminal_harness.h"

namespace quarnel {
namespace {

using test::Area;
using test::BackAt;
using test::Dump;
using test::ForeAt;
using test::RowText;

std::vector<Cell> Snapshot(const Screen& s) {
  return {s.Cells().begin(), s.Cells().end()};
}

// Every cell different from its neighbours in character and colour, so that a cell put
// back in the wrong place shows.
void FillPattern(Screen& s) {
  for (int r = 1; r <= s.ScreenRows(); ++r)
    for (int c = 1; c <= Screen::kColumns; ++c)
      s.PutText(c, r, (c + r) % 16, r % 8,
                std::string(1, static_cast<char>('a' + (c * 7 + r) % 26)));
}

struct CursorState {
  int col, row, top, bottom;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};
CursorState CursorOf(const Screen& s) {
  CursorState c{};
  s.GetCursor(c.col, c.row, c.top, c.bottom);
  return c;
}

struct WindowsTest : ::testing::Test, test::ScreenHarness<> {
  void SetUp() override { FillPattern(screen); }
};

TEST_F(WindowsTest, QuickPushDrawsAFilledBoxAndPopPutsEverythingBack) {
  std::vector<Cell> before = Snapshot(screen);
  screen.MoveCursor(12, 7);
  screen.SetCursorShape(2, 5);
  CursorState cursor = CursorOf(screen);

  screen.PushWindowQuick({10, 5, 15, 8}, 14, 1, 1);
  EXPECT_EQ(Area(screen, 10, 5, 15, 8),
            (std::vector<std::string>{"┌────┐", "│    │", "│    │", "└────┘"}));
  EXPECT_EQ(ForeAt(screen, 10, 5), 14);
  EXPECT_EQ(BackAt(screen, 12, 6), 1);
  EXPECT_EQ(screen.WindowDepth(), 1);
  EXPECT_EQ(term.presents(), 0);  // a write never presents by itself

  screen.MoveCursor(1, 1);
  screen.HideCursor();
  screen.PopWindow();
  EXPECT_EQ(Snapshot(screen), before) << Dump(screen);
  EXPECT_EQ(CursorOf(screen), cursor);
  EXPECT_EQ(screen.WindowDepth(), 0);

  screen.PopWindow();  // nothing left to pop: nothing changes
  EXPECT_EQ(Snapshot(screen), before);
  EXPECT_EQ(CursorOf(screen), cursor);
}

TEST_F(WindowsTest, ShadowStylesDrawTheLowerFrameAndAShadowLeftAndBelow) {
  std::vector<Cell> before = Snapshot(screen);
  screen.PushWindowQuick({10, 5, 15, 8}, 14, 1, 7);  // frame of style 2
  EXPECT_EQ(Area(screen, 9, 5, 15, 9),
            (std::vector<std::string>{RowText(screen, 5, 9, 9) + "╔════╗", "█║    ║", "█║    ║",
                                      "█╚════╝", "█████" + RowText(screen, 9, 14, 15)}));
  for (auto [c, r] : {std::pair{9, 6}, {9, 9}, {10, 9}, {13, 9}}) {
    EXPECT_EQ(ForeAt(screen, c, r), 8) << c << "," << r;
    EXPECT_EQ(BackAt(screen, c, r), 0) << c << "," << r;
  }
  // Outside the window and its shadow nothing changed.
  EXPECT_EQ(screen.CellAt(9, 5), before[4 * 80 + 8]);
  EXPECT_EQ(screen.CellAt(14, 9), before[8 * 80 + 13]);
  EXPECT_EQ(screen.CellAt(16, 6), before[5 * 80 + 15]);
  screen.PopWindow();
  EXPECT_EQ(Snapshot(screen), before) << Dump(screen);
}

TEST_F(WindowsTest, StyleFiveIsASpaceFrameWithAShadowInTheChosenColour) {
  screen.SetShadowColour(4);
  screen.PushWindowQuick({3, 2, 6, 3}, 7, 1, 5);
  EXPECT_EQ(Area(screen, 3, 2, 6, 3), (std::vector<std::string>{"    ", "    "}));
  EXPECT_EQ(RowText(screen, 3, 2, 2), "█");
  EXPECT_EQ(RowText(screen, 4, 2, 4), "███");
  EXPECT_NE(RowText(screen, 2, 2, 2), "█");
  EXPECT_NE(RowText(screen, 4, 5, 5), "█");
  EXPECT_EQ(ForeAt(screen, 2, 3), 4);
  EXPECT_EQ(ForeAt(screen, 4, 4), 4);
  EXPECT_EQ(BackAt(screen, 3, 2), 1);
  EXPECT_EQ(BackAt(screen, 2, 4), 0);
}

TEST_F(WindowsTest, NoShadowAtColumnOneAndNoneForOtherStyles) {
  std::vector<Cell> before = Snapshot(screen);
  screen.PushWindowQuick({1, 3, 5, 5}, 7, 1, 6);  // x1 = 1: frame of style 1, no shadow
  EXPECT_EQ(Area(screen, 1, 3, 5, 5), (std::vector<std::string>{"┌───┐", "│   │", "└───┘"}));
  EXPECT_EQ(Snapshot(screen)[5 * 80 + 0], before[5 * 80 + 0]);  // row 6 below it untouched
  screen.PopWindow();

  screen.PushWindowQuick({10, 3, 14, 5}, 7, 1, 1);
  EXPECT_EQ(screen.CellAt(9, 4), before[3 * 80 + 8]);
  EXPECT_EQ(screen.CellAt(10, 6), before[5 * 80 + 9]);
  screen.PopWindow();
  EXPECT_EQ(Snapshot(screen), before);
}

TEST_F(WindowsTest, ShadowAtTheScreenEdgesStaysOnTheScreen) {
  std::vector<Cell> before = Snapshot(screen);
  screen.PushWindowQuick({70, 20, 80, 25}, 7, 1, 6);  // shadow row 26 does not exist
  EXPECT_EQ(RowText(screen, 25, 69, 80), "█└─────────┘");
  screen.PopWindow();
  EXPECT_EQ(Snapshot(screen), before) << Dump(screen);
}

TEST_F(WindowsTest, NestedWindowsPopInReverseOrder) {
  std::vector<Cell> start = Snapshot(screen);
  CursorState start_cursor = CursorOf(screen);

  screen.PushWindowQuick({5, 3, 40, 15}, 15, 1, 6);
  screen.MoveCursor(8, 4);
  screen.HalfCursor();
  std::vector<Cell> after_first = Snapshot(screen);
  CursorState first_cursor = CursorOf(screen);

  screen.PushWindowQuick({20, 10, 60, 20}, 14, 4, 7);  // overlaps the first and its shadow
  screen.MoveCursor(30, 12);
  screen.HideCursor();
  EXPECT_EQ(screen.WindowDepth(), 2);

  screen.PopWindow();
  EXPECT_EQ(Snapshot(screen), after_first) << Dump(screen);
  EXPECT_EQ(CursorOf(screen), first_cursor);
  screen.PopWindow();
  EXPECT_EQ(Snapshot(screen), start) << Dump(screen);
  EXPECT_EQ(CursorOf(screen), start_cursor);
}

TEST_F(WindowsTest, AnEleventhPushDrawsButSavesNothing) {
  std::vector<Cell> start = Snapshot(screen);
  for (int i = 0; i < 10; ++i) screen.PushWindowQuick({1 + i, 1 + i, 20 + i, 5 + i}, 7, 1, 1);
  EXPECT_EQ(screen.ToolkitError(), 0);
  std::vector<Cell> ten = Snapshot(screen);

  screen.PushWindowQuick({50, 15, 60, 20}, 14, 2, 2);
  EXPECT_EQ(RowText(screen, 15, 50, 60), "╔═════════╗");
  EXPECT_EQ(screen.WindowDepth(), 10);
  EXPECT_EQ(screen.ToolkitError(), Screen::kErrorStackFull);

  // Ten pops take the ten saved windows off; the eleventh window, saved nowhere, stays.
  for (int i = 0; i < 10; ++i) screen.PopWindow();
  EXPECT_EQ(screen.WindowDepth(), 0);
  EXPECT_EQ(RowText(screen, 15, 50, 60), "╔═════════╗");
  std::vector<Cell> now = Snapshot(screen);
  for (std::size_t i = 0; i < now.size(); ++i) {
    int c = static_cast<int>(i % 80) + 1, r = static_cast<int>(i / 80) + 1;
    bool in_eleventh = c >= 50 && c <= 60 && r >= 15 && r <= 20;
    if (!in_eleventh) {
      ASSERT_EQ(now[i], start[i]) << c << "," << r << "\n" << Dump(screen);
    }
  }
}

struct Box {
  int x1 = 99, y1 = 99, x2 = 0, y2 = 0;
  int Width() const { return x2 - x1 + 1; }
  int Height() const { return y2 - y1 + 1; }
};
// The bounding box of the cells that differ from `base`.
Box Changed(const std::vector<Cell>& frame, const std::vector<Cell>& base) {
  Box b;
  for (std::size_t i = 0; i < frame.size(); ++i)
    if (frame[i] != base[i]) {
      int c = static_cast<int>(i % 80) + 1, r = static_cast<int>(i / 80) + 1;
      b.x1 = std::min(b.x1, c), b.x2 = std::max(b.x2, c);
      b.y1 = std::min(b.y1, r), b.y2 = std::max(b.y2, r);
    }
  return b;
}

TEST(GrowingWindowTest, EndsEqualToTheQuickPushAndPopsTheSame) {
  struct Case {
    int x1, y1, x2, y2, style;
  } cases[] = {
      {10, 5, 30, 10, 1}, {2, 3, 79, 19, 1},  {30, 4, 37, 18, 2}, {20, 8, 21, 9, 1},
      {5, 5, 5, 12, 3},   {12, 6, 40, 14, 6}, {1, 1, 80, 25, 9},  {40, 10, 47, 17, 65},
  };
  for (const auto& c : cases) {
    ScriptedTerminal quick_term, grow_term;
    Screen quick(quick_term), grow(grow_term);
    FillPattern(quick);
    FillPattern(grow);
    std::vector<Cell> before = Snapshot(grow);
    quick.PushWindowQuick({c.x1, c.y1, c.x2, c.y2}, 14, 1, c.style);
    grow.PushWindow({c.x1, c.y1, c.x2, c.y2}, 14, 1, c.style);
    EXPECT_EQ(Snapshot(grow), Snapshot(quick))
        << c.x1 << "," << c.y1 << " style " << c.style << "\n"
        << Dump(grow);
    EXPECT_EQ(grow_term.presented(), Snapshot(grow));  // the last step is shown
    EXPECT_GE(grow_term.presents(), 1);
    EXPECT_EQ(grow_term.now(), 4 * grow_term.presents());  // 4 ms per step
    grow.PopWindow();
    EXPECT_EQ(Snapshot(grow), before);
  }
}

TEST(GrowingWindowTest, StartsSmallAtTheCentreAndGrowsOneRowAndOneOrTwoColumnsPerStep) {
  struct Case {
    int x1, y1, x2, y2;
    int column_step;  // on each side
  } cases[] = {
      {10, 5, 50, 15, 1},  // wide: 2 x 11 rows < 41 columns
      {30, 3, 45, 18, 2},  // tall: 2 x 16 rows > 16 columns
  };
  for (const auto& c : cases) {
    test::RecordingTerminal term;  // every step of the growth is kept
    Screen screen(term);
    std::vector<Cell> blank = Snapshot(screen);
    screen.PushWindow({c.x1, c.y1, c.x2, c.y2}, 14, 1, 1);
    ASSERT_GE(term.frames.size(), 3u);

    Box first = Changed(term.frames.front(), blank);
    EXPECT_LE(first.Width(), 2);
    EXPECT_LE(first.Height(), 2);
    int cx = (c.x1 + c.x2) / 2, cy = (c.y1 + c.y2) / 2;
    EXPECT_TRUE(first.x1 <= cx + 1 && first.x2 >= cx && first.y1 <= cy + 1 && first.y2 >= cy);

    for (std::size_t i = 1; i < term.frames.size(); ++i) {
      Box prev = Changed(term.frames[i - 1], blank), now = Changed(term.frames[i], blank);
      EXPECT_EQ(now.x1, std::max(c.x1, prev.x1 - c.column_step)) << "step " << i;
      EXPECT_EQ(now.x2, std::min(c.x2, prev.x2 + c.column_step)) << "step " << i;
      EXPECT_EQ(now.y1, std::max(c.y1, prev.y1 - 1)) << "step " << i;
      EXPECT_EQ(now.y2, std::min(c.y2, prev.y2 + 1)) << "step " << i;
    }
    Box last = Changed(term.frames.back(), blank);
    EXPECT_EQ(last.x1, c.x1);
    EXPECT_EQ(last.y1, c.y1);
    EXPECT_EQ(last.x2, c.x2);
    EXPECT_EQ(last.y2, c.y2);
  }
}

}  // namespace
}  // namespace quarnel
