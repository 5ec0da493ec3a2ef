#include "support/screen_text.h"

#include "platform/cp437.h"

namespace quarnel::test {

std::string RowText(const Screen& screen, int row, int col1, int col2) {
  std::string out;
  for (int c = col1; c <= col2; ++c) out += GlyphUtf8(screen.CellAt(c, row).ch);
  return out;
}

Rows Area(const Screen& screen, int col1, int row1, int col2, int row2) {
  Rows rows;
  for (int r = row1; r <= row2; ++r) rows.push_back(RowText(screen, r, col1, col2));
  return rows;
}

std::string TextAt(const Screen& screen, int col, int row, int length) {
  return RowText(screen, row, col, col + length - 1);
}

std::uint8_t AttrAt(const Screen& screen, int col, int row) {
  return screen.CellAt(col, row).attr;
}
int ForeAt(const Screen& screen, int col, int row) {
  return AttrAt(screen, col, row) & 15;
}
int BackAt(const Screen& screen, int col, int row) {
  return (AttrAt(screen, col, row) >> 4) & 7;
}

std::string Dump(const Screen& screen) {
  std::string out;
  for (int r = 1; r <= screen.ScreenRows(); ++r) out += RowText(screen, r) + "\n";
  return out;
}

}  // namespace quarnel::test
