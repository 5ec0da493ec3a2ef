#include "ui/progress_window.h"

#include <string>

namespace quarnel {

ProgressWindow::ProgressWindow(Screen& screen, Rect box, std::string_view title, int empty_bar)
    : screen_(screen), bar_col_(box.x1 + 1), bar_row_(box.y1 + 1), empty_bar_(empty_bar) {
  screen_.PushWindow(box, kWhite, kBlue, 1);
  if (empty_bar_ > 0) DrawEmptyBar();
  screen_.PutCentred(box.y1, kWhite, kBlack, title);
  presents_at_title_ = screen_.PresentCount();
}

void ProgressWindow::Close() {
  if (screen_.PresentCount() == presents_at_title_) screen_.Present();
  screen_.PopWindow();
}

bool ProgressWindow::DrawBlock(int index, Colour colour) {
  screen_.PutText(bar_col_ + index, bar_row_, colour, kBlue, "\xDB");
  return screen_.PresentSoon();
}

void ProgressWindow::DrawEmptyBar() {
  screen_.PutText(bar_col_, bar_row_, kLightGray, kBlue,
                  std::string(static_cast<std::size_t>(empty_bar_), '\xB0'));
}

BlockProgress ProgressWindow::NextBlocks(Colour colour) {
  return [this, colour] { DrawBlock(blocks_++, colour); };
}

}  // namespace quarnel
