// Reading the cell screen back in tests: a row (or part of one) as UTF-8 text, so that an
// assertion reads like the screen, and the colours of a cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/screen.h"

namespace quarnel::test {

// A block of the screen, one UTF-8 string per row, as a test writes it out.
using Rows = std::vector<std::string>;

// Columns col1..col2 of a row (1-based, inclusive) as UTF-8.
std::string RowText(const Screen& screen, int row, int col1 = 1, int col2 = 80);
// Columns col1..col2 of rows row1..row2, one UTF-8 string per row.
Rows Area(const Screen& screen, int col1, int row1, int col2, int row2);
// `length` cells from (col, row) as UTF-8.
std::string TextAt(const Screen& screen, int col, int row, int length);
std::uint8_t AttrAt(const Screen& screen, int col, int row);
int ForeAt(const Screen& screen, int col, int row);  // attr & 15
int BackAt(const Screen& screen, int col, int row);  // (attr >> 4) & 7
// The whole screen, one row per line, for failure messages.
std::string Dump(const Screen& screen);

}  // namespace quarnel::test
