// The lines of a log that is still being written, for a reader that goes through them with
// Eof and ReadLine as it goes through a TextFile. Bytes come in chunks cut anywhere (the
// chunks of a LogFollower); each line is handed out once its line end has arrived, by the
// text file's rules: a line ends at a carriage return, a carriage return and line feed
// together, or a line feed alone (one that arrives in the next chunk after its carriage
// return included); character 26 ends the log; a line keeps at most its first 255
// characters, so an unfinished line never takes more than that, however long it grows.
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

namespace quarnel {

class LogLines {
 public:
  static constexpr std::size_t kMaxLine = 255;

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
  bool Finished() const { return finished_; }
  // The log's bytes taken in since the start or the last Reset, character 26 and what
  // follows it included: where the reader is in the log, for a progress report.
  std::uint64_t BytesFed() const { return bytes_fed_; }

 private:
  struct Line {
    std::size_t start, length;
  };
  void EndLine();
  void Compact();

  std::size_t hold_back_;
  std::string text_;         // the characters kept of the lines waiting, one after another
  std::vector<Line> lines_;  // the lines in text_, the first next_ of them read already
  std::size_t next_ = 0;
  std::size_t tail_start_ = 0;   // where the unfinished line starts in text_
  std::size_t tail_length_ = 0;  // its characters so far, the ones past kMaxLine too
  bool after_cr_ = false;        // the last byte ended a line with a carriage return
  bool ended_ = false;
  bool finished_ = false;
  std::uint64_t bytes_fed_ = 0;
};

}  // namespace quarnel
