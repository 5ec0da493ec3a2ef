// The rows an 80-column terminal showed, from the events of a decoded stream
// (terminal_stream.h): each row as it stood when the cursor left it, one line of a capture
// log. Text overwrites the cells under the cursor; carriage return, backspace, tab and the
// horizontal cursor moves (CUF, CUB, CHA, HPA, HPR) move over cells; erase in line and erase
// characters blank cells; colours and every other sequence take no cell. A row ends at a line
// feed, a vertical tab or a form feed, at index, next line and reverse index, and at the
// vertical moves (cursor up or down, a cursor position on another row, line position, erase
// in display); the text of a row runs to its rightmost cell written with a character.
// Wrapping is deferred: the 81st character starts a new row, so a line end right after the
// 80th adds none.
//
// In a log with no line feed at all a carriage return ends the row instead (such a log is
// still a log of lines). A stream that starts right after a line that carriage returns
// ended lets a line feed that comes before any character finish that line's end (a game
// that ends its lines CR, ESC[0m, LF), rather than end an empty row.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/terminal_stream.h"

namespace quarnel {

class TerminalRows : public TerminalEvents {
 public:
  static constexpr std::size_t kColumns = 80;

  // Forgets every row; the cursor to column 1 of a blank row.
  void Reset(bool carriage_return_ends_lines, bool after_carriage_return = false);

  // Rows ended and not yet taken, oldest first.
  bool HasRow() const { return taken_ < rows_.size(); }
  std::string_view FrontRow() const { return rows_[taken_].Text(); }
  void PopRow();
  // At the end of the stream: the row under the cursor, when it holds a character, ends too.
  void Finish();
  // The row under the cursor is given at the end even when nothing is written in it, unless
  // a row ends before: the start of the stream was the start of a line already counted on.
  void KeepRow() { keep_row_ = true; }

  void Print(std::string_view text) override;
  void Execute(unsigned char control) override;
  void EscDispatch(const TerminalSequence& sequence) override;
  void CsiDispatch(const TerminalSequence& sequence) override;

 private:
  struct Row {
    std::array<char, kColumns> Cells;
    std::uint8_t Length;
    std::string_view Text() const { return {Cells.data(), Length}; }
  };

  // Ends the row under the cursor: it goes to the rows ready, and a blank one begins with
  // the cursor in `column` (from 0).
  void EndRow(std::size_t column);
  // The same for a move to another row that is no line feed: a row that holds nothing
  // written is not given again, so that a run of cursor moves makes no empty lines.
  void LeaveRow(std::size_t column);
  void MoveTo(std::size_t column);
  void Erase(std::size_t from, std::size_t to);  // cells [from, to)
  void HorizontalOrVertical(const TerminalSequence& sequence);

  std::array<char, kColumns> cells_{};
  std::bitset<kColumns> written_;
  std::size_t column_ = 0;
  bool wrap_pending_ = false;  // the 80th column was written: the next character wraps
  bool keep_row_ = false;
  bool carriage_return_ends_lines_ = false;
  bool line_feed_ends_nothing_ = false;  // the line before ended at a CR; nothing printed since
  // The cursor's row once a sequence has named one (0 until then): a cursor position on the
  // same row is a horizontal move.
  std::int32_t row_ = 0;
  std::vector<Row> rows_;
  std::size_t taken_ = 0;
};

}  // namespace quarnel
