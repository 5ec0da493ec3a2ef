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
  std::size_t i = 0;
  if (after_cr_ && !bytes.empty()) {
    after_cr_ = false;
    if (bytes.front() == '\n') i = 1;
  }
  while (i < bytes.size()) {
    // The run of characters up to the next line end or character 26.
    const std::size_t stop =
        std::min(bytes.find_first_of(std::string_view("\r\n\x1a", 3), i), bytes.size());
    const std::size_t room = kMaxLine - std::min(tail_length_, kMaxLine);
    text_.append(bytes.data() + i, std::min(stop - i, room));
    tail_length_ += stop - i;
    if (stop == bytes.size()) return;
    if (bytes[stop] == kEndOfLog) {
      // The log ends here, as a file would: an unfinished line is its last.
      if (tail_length_ > 0) EndLine();
      ended_ = true;
      return;
    }
    EndLine();
    i = stop + 1;
    if (bytes[stop] == '\r') {
      if (i == bytes.size()) after_cr_ = true;
      if (i < bytes.size() && bytes[i] == '\n') ++i;
    }
  }
}

void LogLines::EndLine() {
  lines_.push_back({tail_start_, text_.size() - tail_start_});
  tail_start_ = text_.size();
  tail_length_ = 0;
}

void LogLines::Finish() {
  if (finished_) return;
  if (!ended_ && tail_length_ > 0) EndLine();
  finished_ = true;
}

void LogLines::Reset() {
  text_.clear();
  lines_.clear();
  next_ = tail_start_ = tail_length_ = 0;
  after_cr_ = ended_ = finished_ = false;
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
