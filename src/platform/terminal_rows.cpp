#include "platform/terminal_rows.h"

#include <algorithm>

namespace quarnel {

namespace {

constexpr std::size_t kLastColumn = TerminalRows::kColumns - 1;
// Rows are counted only to tell a cursor position on the same row from one on another; no
// screen is that tall.
constexpr std::int32_t kRowLimit = 9999;

std::size_t Count(const TerminalSequence& sequence) {
  return static_cast<std::size_t>(std::max(sequence.Param(0, 1), 1));
}

// A column parameter (from 1) as a cell (from 0) on the row.
std::size_t ColumnOf(std::int32_t parameter) {
  return static_cast<std::size_t>(
      std::clamp<std::int32_t>(parameter, 1, static_cast<std::int32_t>(TerminalRows::kColumns)) -
      1);
}

}  // namespace

void TerminalRows::Reset(bool carriage_return_ends_lines, bool after_carriage_return) {
  line_feed_ends_nothing_ = after_carriage_return && !carriage_return_ends_lines;
  cells_.fill(' ');
  written_.reset();
  column_ = 0;
  wrap_pending_ = false;
  keep_row_ = false;
  carriage_return_ends_lines_ = carriage_return_ends_lines;
  row_ = 0;
  rows_.clear();
  taken_ = 0;
}

void TerminalRows::PopRow() {
  if (++taken_ < rows_.size()) return;
  rows_.clear();
  taken_ = 0;
}

void TerminalRows::Finish() {
  if (written_.any() || keep_row_) EndRow(0);
}

void TerminalRows::EndRow(std::size_t column) {
  Row& row = rows_.emplace_back();
  row.Cells = cells_;
  std::size_t length = kColumns;
  while (length > 0 && !written_[length - 1]) --length;
  row.Length = static_cast<std::uint8_t>(length);
  cells_.fill(' ');
  written_.reset();
  column_ = std::min(column, kLastColumn);
  wrap_pending_ = false;
  line_feed_ends_nothing_ = false;
  keep_row_ = false;
}

void TerminalRows::LeaveRow(std::size_t column) {
  if (written_.any())
    EndRow(column);
  else
    MoveTo(column);
}

void TerminalRows::MoveTo(std::size_t column) {
  column_ = std::min(column, kLastColumn);
  wrap_pending_ = false;
}

void TerminalRows::Erase(std::size_t from, std::size_t to) {
  to = std::min(to, kColumns);
  for (std::size_t i = from; i < to; ++i) {
    cells_[i] = ' ';
    written_[i] = false;
  }
}

void TerminalRows::Print(std::string_view text) {
  line_feed_ends_nothing_ = false;
  for (const char c : text) {
    if (wrap_pending_) {
      EndRow(0);
      if (row_ > 0) row_ = std::min(row_ + 1, kRowLimit);
    }
    cells_[column_] = c;
    written_[column_] = true;
    if (column_ == kLastColumn)
      wrap_pending_ = true;
    else
      ++column_;
  }
}

void TerminalRows::Execute(unsigned char control) {
  switch (control) {
    case '\r':
      if (carriage_return_ends_lines_)
        EndRow(0);
      else
        MoveTo(0);
      break;
    case '\n':
      if (line_feed_ends_nothing_) {
        line_feed_ends_nothing_ = false;
        MoveTo(0);
        break;
      }
      // Captures end their lines with a line feed, after a carriage return or without one:
      // either way the next line starts in column 1.
      EndRow(0);
      if (row_ > 0) row_ = std::min(row_ + 1, kRowLimit);
      break;
    case '\v':
    case '\f':
      EndRow(column_);
      if (row_ > 0) row_ = std::min(row_ + 1, kRowLimit);
      break;
    case '\b':
      MoveTo(column_ > 0 ? column_ - 1 : 0);
      break;
    case '\t':
      if (!wrap_pending_) MoveTo((column_ / 8 + 1) * 8);
      break;
    default:
      break;  // BEL, NUL and the rest take no cell
  }
}

void TerminalRows::EscDispatch(const TerminalSequence& sequence) {
  if (sequence.IntermediateCount != 0) return;
  switch (sequence.Final) {
    case 'D':  // index
      EndRow(column_);
      if (row_ > 0) row_ = std::min(row_ + 1, kRowLimit);
      break;
    case 'E':  // next line
      EndRow(0);
      if (row_ > 0) row_ = std::min(row_ + 1, kRowLimit);
      break;
    case 'M':  // reverse index
      EndRow(column_);
      if (row_ > 1) --row_;
      break;
    default:
      break;
  }
}

void TerminalRows::CsiDispatch(const TerminalSequence& sequence) {
  // Private sequences (modes, queries) and those with intermediates move nothing.
  if (sequence.Leader != 0 || sequence.IntermediateCount != 0) return;
  const std::size_t n = Count(sequence);
  switch (sequence.Final) {
    case 'C':  // cursor forward
    case 'a':  // character position relative
      MoveTo(column_ + std::min(n, kColumns));
      break;
    case 'D':  // cursor back
      MoveTo(column_ > n ? column_ - n : 0);
      break;
    case 'G':  // cursor character absolute
    case '`':  // character position absolute
      MoveTo(ColumnOf(sequence.Param(0, 1)));
      break;
    case 'K': {  // erase in line
      const std::int32_t mode = sequence.Param(0, 0);
      if (mode == 0) Erase(column_, kColumns);
      if (mode == 1) Erase(0, column_ + 1);
      if (mode == 2) Erase(0, kColumns);
      break;
    }
    case 'X':  // erase characters
      Erase(column_, column_ + std::min(n, kColumns));
      break;
    default:
      HorizontalOrVertical(sequence);
      break;
  }
}

void TerminalRows::HorizontalOrVertical(const TerminalSequence& sequence) {
  const auto n = static_cast<std::int32_t>(std::min<std::size_t>(Count(sequence), kRowLimit));
  switch (sequence.Final) {
    case 'A':  // cursor up
      LeaveRow(column_);
      if (row_ > 0) row_ = std::max(row_ - n, 1);
      break;
    case 'B':  // cursor down
    case 'e':  // line position relative
      LeaveRow(column_);
      if (row_ > 0) row_ = std::min(row_ + n, kRowLimit);
      break;
    case 'E':  // cursor next line
      LeaveRow(0);
      if (row_ > 0) row_ = std::min(row_ + n, kRowLimit);
      break;
    case 'F':  // cursor previous line
      LeaveRow(0);
      if (row_ > 0) row_ = std::max(row_ - n, 1);
      break;
    case 'd': {  // line position absolute
      const std::int32_t row = std::clamp(sequence.Param(0, 1), 1, kRowLimit);
      if (row != row_) LeaveRow(column_);
      row_ = row;
      break;
    }
    case 'H':  // cursor position
    case 'f': {
      const std::int32_t row = std::clamp(sequence.Param(0, 1), 1, kRowLimit);
      const std::size_t column = ColumnOf(sequence.Param(1, 1));
      if (row == row_)
        MoveTo(column);
      else
        LeaveRow(column);
      row_ = row;
      break;
    }
    case 'J':  // erase in display
      LeaveRow(column_);
      break;
    default:
      break;  // colours and the rest take no cell
  }
}

}  // namespace quarnel
