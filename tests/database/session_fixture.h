// A session on a scripted terminal in a scratch directory, and a terminal that keeps every
// screen it was shown, so a test can look at windows that are gone before the next key.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/session.h"
#include "database/test_files.h"
#include "platform/memory.h"
#include "screen/scripted_terminal.h"
#include "widgets/widgets.h"

namespace quarnel::test {

// Each clock reading moves virtual time on by 40 ms, so that every PresentSoon of long
// work presents, and each presented screen is kept.
class FrameRecorder : public ScriptedTerminal {
 public:
  std::int64_t NowMs() override {
    AdvanceTime(40);
    return ScriptedTerminal::NowMs();
  }
  void Present(std::span<const Cell> cells, int columns, int rows,
               const CursorView& cursor) override {
    frames.emplace_back(cells.begin(), cells.end());
    ScriptedTerminal::Present(cells, columns, rows, cursor);
  }
  std::vector<std::vector<Cell>> frames;
};

// A kept screen read back.
Cell FrameCell(const std::vector<Cell>& frame, int col, int row);
std::string FrameText(const std::vector<Cell>& frame, int row, int col1, int col2);

// What stands on the row where PutCentred would put an ASCII text of that length.
std::string CentredText(const Screen& screen, int row, const std::string& ascii);

// What the progress window titled `title` showed: the most blocks its bar ever held, and
// whether every block stood in columns 16 onwards of row 7, light red on blue.
struct ProgressSeen {
  int frames = 0;       // screens that showed the window
  int appearances = 0;  // times it opened: runs of such screens
  int most_blocks = 0;
  bool blocks_in_place = true;
  bool title_white_on_black = true;
};
ProgressSeen WatchProgress(const std::vector<std::vector<Cell>>& frames, const std::string& title);

struct SessionTest : ::testing::Test {
  SessionTest() : screen(term), widgets(screen, memory), s(screen, widgets) {
    // The catalogue list as the shell sets it up.
    widgets.pickList.VisibleRows = 12;
    widgets.pickList.ListCol = 3;
    widgets.pickList.ListRow = 3;
    widgets.pickList.SelRightMark = ' ';
    widgets.pickList.TaggingOn = false;
  }

  ScratchDir dir;
  FrameRecorder term;
  Screen screen;
  MemoryGauge memory;
  Widgets widgets;
  Session s;
};

}  // namespace quarnel::test
