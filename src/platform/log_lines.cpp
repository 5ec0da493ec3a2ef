#include "platform/log_lines.h"

#include <algorithm>
#include <cstring>

namespace quarnel {

namespace {

constexpr char kEndOfLog = 26;

}  // namespace

void LogLines::Feed(std::span<const std::uint8_t> bytes) {
  Feed(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void LogLines::Feed(std::string_view bytes) {
  bytes_fed_ += bytes.size();
  if (ended_ || finished_) return;
  Compact();
  if (rendering_)
    FeedRows(bytes);
  else
    FeedPlain(bytes);
}

void LogLines::FeedPlain(std::string_view bytes) {
  // Line ends, the log's end, and the escape and backspace from which on the rest of a log
  // is a terminal's rows.
  static constexpr std::string_view kStops("\r\n\x1a\x1b\x08", 5);
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (in_cr_run_) {
      if (bytes[i] == '\r') {
        ++extra_crs_;
        ++i;
        continue;
      }
      if (bytes[i] == '\n') {  // the run and its line feed are one line end
        in_cr_run_ = false;
        extra_crs_ = 0;
        line_after_cr_ = false;
        line_feed_seen_ = true;
        ++i;
        continue;
      }
      SettleCarriageReturns();
    }
    const std::size_t stop = std::min(bytes.find_first_of(kStops, i), bytes.size());
    AppendTail(bytes.substr(i, stop - i));
    if (stop == bytes.size()) return;
    switch (bytes[stop]) {
      case '\n':
        EndLine();
        line_after_cr_ = false;
        line_feed_seen_ = true;
        break;
      case '\r':
        EndLine();
        in_cr_run_ = true;
        line_after_cr_ = true;
        break;
      case kEndOfLog:
        // The log ends here, as a file would: an unfinished line is its last.
        if (tail_length_ > 0) EndLine();
        ended_ = true;
        return;
      default:  // an escape or a backspace: the rest is rendered from this line's start
        StartRendering(bytes.substr(stop));
        return;
    }
    i = stop + 1;
  }
}

void LogLines::AppendTail(std::string_view text) {
  const std::size_t room = kMaxLine - std::min(tail_length_, kMaxLine);
  text_.append(text.data(), std::min(text.size(), room));
  if (text.size() > room && tail_rest_.size() < kMostRenderedTail)
    tail_rest_.append(text.substr(room, kMostRenderedTail - tail_rest_.size()));
  tail_length_ += text.size();
}

// Carriage returns that no line feed followed: each ends a line of its own.
void LogLines::SettleCarriageReturns() {
  for (; extra_crs_ > 0; --extra_crs_) EndLine();
  in_cr_run_ = false;
}

namespace {

// The decoder's events for both ways of ending rows, while the log has shown no line feed.
class BothRows : public TerminalEvents {
 public:
  BothRows(TerminalRows& a, TerminalRows& b) : a_(a), b_(b) {}
  void Print(std::string_view text) override {
    a_.Print(text);
    b_.Print(text);
  }
  void Execute(unsigned char control) override {
    a_.Execute(control);
    b_.Execute(control);
  }
  void EscDispatch(const TerminalSequence& sequence) override {
    a_.EscDispatch(sequence);
    b_.EscDispatch(sequence);
  }
  void CsiDispatch(const TerminalSequence& sequence) override {
    a_.CsiDispatch(sequence);
    b_.CsiDispatch(sequence);
  }

 private:
  TerminalRows& a_;
  TerminalRows& b_;
};

}  // namespace

void LogLines::StartRendering(std::string_view rest) {
  rendering_ = true;
  SettleCarriageReturns();
  // The line that holds the control is the first row, from its start.
  const std::string start = std::string(Unfinished()) + tail_rest_;
  const bool keep_row = tail_length_ > 0;
  text_.resize(tail_start_);
  tail_length_ = 0;
  tail_rest_.clear();
  tail_rest_.shrink_to_fit();
  mode_ = line_feed_seen_ ? RowMode::kLineFeeds : RowMode::kUndecided;
  undecided_bytes_ = 0;
  rows_.Reset(false, line_after_cr_);
  cr_rows_.Reset(true, line_after_cr_);
  if (keep_row) {
    rows_.KeepRow();
    cr_rows_.KeepRow();
  }
  stream_.Reset();
  FeedStream(start);
  FeedRows(rest);
}

void LogLines::FeedStream(std::string_view bytes) {
  if (mode_ == RowMode::kUndecided) {
    BothRows both(rows_, cr_rows_);
    stream_.Feed(bytes, both);
  } else {
    stream_.Feed(bytes, Rows());
  }
}

void LogLines::FeedRows(std::string_view bytes) {
  const std::size_t end = std::min(bytes.find(kEndOfLog), bytes.size());
  const std::string_view part = bytes.substr(0, end);
  if (mode_ == RowMode::kUndecided && part.find('\n') != std::string_view::npos)
    mode_ = RowMode::kLineFeeds;
  FeedStream(part);
  if (mode_ == RowMode::kUndecided) {
    undecided_bytes_ += part.size();
    if (undecided_bytes_ > kMostRenderedTail) mode_ = RowMode::kCarriageReturns;
  }
  if (end < bytes.size()) {
    // No line feed before the end: none in the log.
    if (mode_ == RowMode::kUndecided) mode_ = RowMode::kCarriageReturns;
    Rows().Finish();
    ended_ = true;
  }
  if (mode_ != RowMode::kUndecided) TakeRows();
}

void LogLines::TakeRows() {
  TerminalRows& rows = Rows();
  for (; rows.HasRow(); rows.PopRow()) {
    text_.append(rows.FrontRow());
    EndLine();
  }
}

void LogLines::EndLine() {
  lines_.push_back({tail_start_, text_.size() - tail_start_});
  tail_start_ = text_.size();
  tail_length_ = 0;
  tail_rest_.clear();
}

void LogLines::Finish() {
  if (finished_) return;
  if (rendering_) {
    if (mode_ == RowMode::kUndecided) mode_ = RowMode::kCarriageReturns;
    if (!ended_) Rows().Finish();
    TakeRows();
  } else if (!ended_) {
    SettleCarriageReturns();
    if (tail_length_ > 0) EndLine();
  }
  finished_ = true;
}

void LogLines::Reset() {
  text_.clear();
  lines_.clear();
  next_ = tail_start_ = tail_length_ = 0;
  tail_rest_.clear();
  in_cr_run_ = line_after_cr_ = line_feed_seen_ = rendering_ = false;
  extra_crs_ = 0;
  mode_ = RowMode::kUndecided;
  undecided_bytes_ = 0;
  stream_.Reset();
  rows_.Reset(false);
  cr_rows_.Reset(true);
  ended_ = finished_ = false;
  bytes_fed_ = 0;
}

std::string_view LogLines::ReadLine() {
  if (next_ == lines_.size()) return {};
  const Line line = lines_[next_++];
  return std::string_view(text_).substr(line.start, line.length);
}

std::string_view LogLines::PeekLine(std::size_t ahead) const {
  if (ahead >= Waiting()) return {};
  const Line line = lines_[next_ + ahead];
  return std::string_view(text_).substr(line.start, line.length);
}

std::string_view LogLines::Unfinished() const {
  return std::string_view(text_).substr(tail_start_);
}

// Drops the lines read already, so that what is kept is the lines waiting and the
// unfinished one: memory as large as one chunk's lines, however long the log.
void LogLines::Compact() {
  if (next_ == 0) return;
  const std::size_t drop = next_ == lines_.size() ? tail_start_ : lines_[next_].start;
  text_.erase(0, drop);
  lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(next_));
  for (Line& line : lines_) line.start -= drop;
  tail_start_ -= drop;
  next_ = 0;
}

}  // namespace quarnel
