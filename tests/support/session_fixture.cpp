#include "support/session_fixture.h"

#include <algorithm>

#include "support/screen_text.h"
#include "ui/summary_panel.h"

namespace quarnel::test {

std::string PanelText(const Screen& screen) {
  std::string text;
  for (int row = 21; row <= 24; ++row) text += RowText(screen, row, 2, 79) + "\n";
  return text;
}

std::string PanelTextOf(const DatabaseStats& stats) {
  ScreenHarness<> own;
  ShowSummaryNumbers(own.screen, stats);
  return PanelText(own.screen);
}

std::string CentredText(const Screen& screen, int row, const std::string& ascii) {
  const int length = static_cast<int>(ascii.size());
  return TextAt(screen, 40 - length / 2, row, length);
}

ProgressSeen WatchProgress(const std::vector<std::vector<Cell>>& frames, const std::string& title) {
  ProgressSeen seen;
  const int title_col = 40 - static_cast<int>(title.size()) / 2;
  bool shown_before = false;
  for (const auto& frame : frames) {
    const bool shown =
        FrameText(frame, 6, title_col, title_col + static_cast<int>(title.size()) - 1) == title;
    if (shown && !shown_before) ++seen.appearances;
    shown_before = shown;
    if (!shown) continue;
    ++seen.frames;
    if (FrameCell(frame, title_col, 6).attr != 0x0F) seen.title_white_on_black = false;
    int blocks = 0;
    for (int col = 16; col <= 66; ++col) {
      const Cell cell = FrameCell(frame, col, 7);
      if (cell.ch != 219) continue;
      ++blocks;
      if (col != 15 + blocks || cell.attr != 0x1C) seen.blocks_in_place = false;
    }
    seen.most_blocks = std::max(seen.most_blocks, blocks);
  }
  return seen;
}

}  // namespace quarnel::test
