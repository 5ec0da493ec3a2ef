// Text files read line by line, read-only, through a large buffer. A line ends at a
// carriage return, a carriage return and line feed together, or a line feed alone;
// character 26 ends the file; a line keeps at most its first 255 characters. Reading after
// the end is no error: every further read yields an empty line.
//
// A reader may name one keyword; every line read then also tells whether it holds that
// word within its kept characters. The buffer is searched for the word as a whole, so a
// line without it costs nothing more than its line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

class TextFile {
 public:
  static constexpr std::size_t kMaxLine = 255;

  static constexpr std::size_t kDefaultBufferSize = 256 * 1024;

  TextFile();
  // A buffer of another size (at least 1 byte): tests use small ones to reach the buffer's
  // edges with small files.
  explicit TextFile(std::size_t buffer_size);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Throws RuntimeError when the file cannot be opened.
  void Open(const std::string& name);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }

  // Back to the first line.
  void Rewind();

  // True when no character is left before the end of the file (or a character 26).
  bool Eof() {
    if (begin_ < end_ && !pending_lf_) return false;
    return EofAtBufferEnd();
  }

  // The next line, valid until the next call. Past the end: the empty line.
  std::string_view ReadLine() {
    if (begin_ < end_ && !pending_lf_) {
      const std::size_t stop = NextLineEnd();
      if (stop < end_) return TakeLine(stop);
    }
    return ReadLineAcrossBuffers();
  }

  // The word that every later ReadLine looks for, exact case; empty for none. It stays
  // through Rewind and Open.
  void SetKeyword(std::string_view word);
  // True when the line ReadLine returned last holds the keyword within its kept
  // characters; false when there is no keyword.
  bool LineHasKeyword() const { return line_has_keyword_; }

 private:
  // The next line end at or after begin_ as a position in the buffer; at or past end_ when
  // the buffer holds none.
  std::size_t NextLineEnd() {
    if (end_bits_ == 0) return ScanForLineEnd();
    return scan_at_ + static_cast<std::size_t>(__builtin_ctzll(end_bits_));
  }

  // Ends the line at stop (a line end inside the buffer) and returns it, cut to kMaxLine.
  std::string_view TakeLine(std::size_t stop) {
    const std::size_t start = begin_;
    PassLineEnd(stop);
    const std::size_t length = stop - start < kMaxLine ? stop - start : kMaxLine;
    if (!keyword_.empty()) line_has_keyword_ = KeywordWithin(start, start + length);
    return std::string_view(buffer_.data() + start, length);
  }

  // Moves begin_ past the line end at stop, and past the line feed of a CR LF pair.
  void PassLineEnd(std::size_t stop) {
    std::size_t next = stop + 1;
    if (buffer_[stop] == '\r') {
      if (next < end_) {
        if (buffer_[next] == '\n') ++next;
      } else {
        pending_lf_ = true;  // the line feed, if any, comes with the next fill
      }
    }
    MoveTo(next);
  }

  // begin_ := at, keeping the line-end bits to the ends at or after it.
  void MoveTo(std::size_t at) {
    begin_ = at;
    const std::size_t offset = at - scan_at_;
    if (offset < 64)
      end_bits_ &= ~std::uint64_t{0} << offset;
    else
      StartScanAt(at);
  }

  bool KeywordWithin(std::size_t start, std::size_t limit) {
    if (keyword_at_ < start) keyword_at_ = FindKeyword(start);
    return keyword_at_ + keyword_.size() <= limit;
  }

  std::size_t ScanForLineEnd();
  void StartScanAt(std::size_t at);
  std::size_t FindKeyword(std::size_t from) const;
  bool Fill();           // reads more into the buffer; false at the end of the file
  bool Available();      // fills the buffer when it is used up; false at the end
  void SkipPendingLf();  // drops the line feed that follows a line's carriage return
  bool EofAtBufferEnd();
  std::string_view ReadLineAcrossBuffers();
  void Reset();

  int fd_ = -1;
  std::string name_;
  std::size_t capacity_;
  std::vector<char> buffer_;  // capacity_ bytes, then room for the scans to read past end_
  std::size_t begin_ = 0, end_ = 0;
  bool at_end_ = false;      // the file has no more bytes, or a character 26 was met
  std::string line_;         // a line that crossed the buffer's end
  bool pending_lf_ = false;  // the last line ended with a carriage return at the buffer's end
  // The line ends of the 64 bytes from scan_at_: bit i for buffer_[scan_at_ + i], only
  // those at or after begin_ still set. Each byte is scanned once.
  std::size_t scan_at_ = 0;
  std::uint64_t end_bits_ = 0;
  std::string keyword_;
  // Where the keyword next occurs at or after the start of the current line (end_ when it
  // does not occur again in the buffer).
  std::size_t keyword_at_ = 0;
  bool line_has_keyword_ = false;
};

}  // namespace quarnel
