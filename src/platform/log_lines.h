// The lines of a log that is still being written, for a reader that goes through them with
// Eof and ReadLine as it goes through a TextFile. Bytes come in chunks cut anywhere (the
// chunks of a LogFollower); each line is handed out once its line end has arrived, by the
// text file's rules (text_file.h): a line ends at a carriage return, at one or more carriage
// returns and a line feed together, or at a line feed alone (however the chunks cut them);
// character 26 ends the log; a line keeps at most its first 255 characters, so an
// unfinished line never takes more than that, however long it grows. From the line that
// holds the first escape or backspace on, the lines are the rows of an 80-column terminal,
// rendered by the same decoder and rows as the text file's (terminal_stream.h,
// terminal_rows.h).
//
// One thing the text file knows that a growing log cannot tell yet: whether the log holds a
// line feed anywhere (without one, a carriage return ends a rendered row too). Until one
// arrives the rows are rendered both ways and none is handed out; the log's end without one
// gives the carriage returns' rows, and so do kMostRenderedTail bytes rendered without one
// (a log of carriage-return lines, whose rows must not wait for ever).
//
// A reader that takes several lines at a time (a sector display) asks for a number of lines
// to be held back: Eof says true while no more than that many whole lines are waiting, so
// the reader never starts on what has not all arrived. The lines held back, and the
// unfinished last line, wait for more bytes; Finish ends the log as a file's end would,
// and hands them out too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_rows.h"
#include "platform/terminal_stream.h"

namespace quarnel {

class LogLines {
 public:
  static constexpr std::size_t kMaxLine = 255;
  // The most of an unfinished plain line kept for its rendering, should terminal control
  // come later in it.
  static constexpr std::size_t kMostRenderedTail = 64 * 1024;

  // `hold_back`: whole lines that Eof keeps back until more come or Finish.
  explicit LogLines(std::size_t hold_back = 0) : hold_back_(hold_back) {}

  // Takes the next bytes of the log. Lines not read yet stay valid, but a string_view
  // that ReadLine returned does not.
  void Feed(std::span<const std::uint8_t> bytes);
  void Feed(std::string_view bytes);

  // No more bytes are coming (the log is at its end for good): the unfinished last line
  // is a line, and nothing is held back any more.
  void Finish();
  // Back to a log with nothing in it (read again from its start, or another file): every
  // line not read yet is dropped, so a caller Finishes and reads them first when they are
  // still wanted.
  void Reset();

  // True while no more than the lines held back are waiting; none are held back after
  // Finish or character 26, past which nothing more is coming.
  bool Eof() const { return Waiting() <= (finished_ || ended_ ? 0 : hold_back_); }
  // The next whole line, valid until the next call of ReadLine, Feed or Reset; the empty
  // line when none is waiting. The lines held back are handed out too when asked for: a
  // reader past Eof sees them before the empty lines.
  std::string_view ReadLine();
  // The whole line `ahead` lines after the next one (0: the next), left waiting; the empty
  // line when fewer are waiting. Valid until the next call of ReadLine, Feed or Reset.
  std::string_view PeekLine(std::size_t ahead) const;

  // Whole lines waiting to be read.
  std::size_t Waiting() const { return lines_.size() - next_; }
  // The unfinished last line as it has arrived so far (at most kMaxLine characters).
  std::string_view Unfinished() const;
  // Character 26 has been read: whatever follows is no part of the log.
  bool Ended() const { return ended_; }
  // The lines are a terminal's rows now.
  bool Rendering() const { return rendering_; }
  bool Finished() const { return finished_; }
  // The log's bytes taken in since the start or the last Reset, character 26 and what
  // follows it included: where the reader is in the log, for a progress report.
  std::uint64_t BytesFed() const { return bytes_fed_; }

 private:
  struct Line {
    std::size_t start, length;
  };
  void FeedPlain(std::string_view bytes);
  void FeedRows(std::string_view bytes);
  void FeedStream(std::string_view bytes);
  TerminalRows& Rows() { return mode_ == RowMode::kCarriageReturns ? cr_rows_ : rows_; }
  void StartRendering(std::string_view rest);
  void TakeRows();
  void AppendTail(std::string_view text);
  void EndLine();
  void SettleCarriageReturns();
  void Compact();

  std::size_t hold_back_;
  std::string text_;         // the characters kept of the lines waiting, one after another
  std::vector<Line> lines_;  // the lines in text_, the first next_ of them read already
  std::size_t next_ = 0;
  std::size_t tail_start_ = 0;   // where the unfinished line starts in text_
  std::size_t tail_length_ = 0;  // its characters so far, the ones past kMaxLine too
  // Its characters past kMaxLine, up to kMostRenderedTail: should terminal control come
  // later in the line, the rendering starts at the line's start.
  std::string tail_rest_;
  // The last bytes were carriage returns: the first ended a line, and the others (extra_crs_)
  // end lines of their own unless a line feed comes next.
  bool in_cr_run_ = false;
  std::size_t extra_crs_ = 0;
  bool line_after_cr_ = false;  // the unfinished line follows a line a carriage return ended
  bool line_feed_seen_ = false;
  bool rendering_ = false;
  // Whether the log holds a line feed, as far as its rows go.
  enum class RowMode : std::uint8_t { kUndecided, kLineFeeds, kCarriageReturns };
  RowMode mode_ = RowMode::kUndecided;
  std::size_t undecided_bytes_ = 0;  // rendered while undecided
  TerminalStream stream_;
  TerminalRows rows_;     // a line feed ends a row
  TerminalRows cr_rows_;  // a carriage return does too: rendered only while undecided
  bool ended_ = false;
  bool finished_ = false;
  std::uint64_t bytes_fed_ = 0;
};

}  // namespace quarnel
