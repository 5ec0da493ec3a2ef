// The progress windows of long operations (creating and compiling a database, the join,
// the capture analysis): a framed window, white on blue, with its title centred on its top
// line, white on black, and a bar of blocks (character 219) on the row below from the
// column inside the frame. One block is drawn for each call of the model's progress
// callback.
#pragma once

#include <cstdint>
#include <string_view>

#include "database/progress.h"
#include "screen/screen.h"

namespace quarnel {

class ProgressWindow {
 public:
  // Opens the window over `box`; with an `empty_bar` width, the empty bar (character 176,
  // light grey on blue) is drawn first.
  ProgressWindow(Screen& screen, Rect box, std::string_view title, int empty_bar = 0);

  // Block `index` (from 0) of the bar in `colour`, shown soon; true when the screen was
  // presented with it.
  bool DrawBlock(int index, Colour colour);
  // The empty bar again, over whatever blocks the bar held.
  void DrawEmptyBar();
  // A callback that draws the next block in `colour` each time it is called.
  BlockProgress NextBlocks(Colour colour);
  // Where the bar begins: the banners that end some runs are written over it.
  int BarColumn() const { return bar_col_; }
  int BarRow() const { return bar_row_; }

  // Removes the window. One whose work ended within a frame, before anything presented it
  // with its title, is presented first as it stands, so that it is seen at least once.
  void Close();

 private:
  Screen& screen_;
  int bar_col_;
  int bar_row_;
  int empty_bar_;
  int blocks_ = 0;
  std::uint64_t presents_at_title_ = 0;  // the screen's count once the title was drawn
};

}  // namespace quarnel
