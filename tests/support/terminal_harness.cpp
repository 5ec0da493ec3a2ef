#include "support/terminal_harness.h"

#include "platform/cp437.h"

namespace quarnel::test {

Cell FrameCell(const std::vector<Cell>& frame, int col, int row) {
  return frame.at(static_cast<std::size_t>((row - 1) * Screen::kColumns + col - 1));
}

std::string FrameText(const std::vector<Cell>& frame, int row, int col1, int col2) {
  std::string out;
  for (int c = col1; c <= col2; ++c) out += GlyphUtf8(FrameCell(frame, c, row).ch);
  return out;
}

}  // namespace quarnel::test
