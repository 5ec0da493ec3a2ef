// Text files read line by line, read-only, through a large buffer. A line ends at a
// carriage return, a carriage return and line feed together, or a line feed alone;
// character 26 ends the file; a line keeps at most its first 255 characters. Reading after
// the end is no error: every further read yields an empty line.
//
// A reader may name one keyword; every line read then also tells whether it holds that
// word within its kept characters. The buffer is searched for the word as a whole, so a
// line without it costs nothing more than its line end.
#pragma once

#include <bit>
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
  // The file's size in bytes when it was opened.
  std::uint64_t Size() const { return size_; }
  // The bytes taken by the lines read so far (and their line ends), for a share-read
  // progress report.
  std::uint64_t BytesRead() const { return buffer_offset_ + begin_; }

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
  // Passes over lines that do not hold the keyword, as if each had been read, and returns
  // how many. It stops before the next line that holds it or earlier (at the end of the
  // buffer, or before a line that holds the word only past its kept characters), so the
  // caller goes on with ReadLine. Without a keyword it passes nothing.
  std::size_t SkipLinesWithoutKeyword();

 private:
  static constexpr std::size_t kWordBits = 64;

  // The next line end at or after begin_ as a position in the buffer; end_ when the
  // buffer holds none.
  std::size_t NextLineEnd() {
    while (end_bits_ == 0) {
      if (end_word_ + 1 >= end_words_) return end_;
      end_bits_ = line_ends_[++end_word_];
    }
    return end_word_ * kWordBits + static_cast<std::size_t>(std::countr_zero(end_bits_));
  }

  // Ends the line at stop (the next line end, inside the buffer) and returns it, cut to
  // kMaxLine.
  std::string_view TakeLine(std::size_t stop) {
    const std::size_t start = begin_;
    end_bits_ &= end_bits_ - 1;
    std::size_t next = stop + 1;
    if (buffer_[stop] == '\r') {
      // The line feed of a CR LF pair has no bit of its own: it is passed here.
      if (next < end_)
        next += buffer_[next] == '\n' ? 1 : 0;
      else
        pending_lf_ = true;  // the line feed, if any, comes with the next fill
    }
    begin_ = next;
    const std::size_t length = stop - start < kMaxLine ? stop - start : kMaxLine;
    if (!keyword_.empty()) line_has_keyword_ = KeywordWithin(start, start + length);
    return std::string_view(buffer_.data() + start, length);
  }

  bool KeywordWithin(std::size_t start, std::size_t limit) {
    if (keyword_at_ < start) keyword_at_ = FindKeyword(start);
    return keyword_at_ + keyword_.size() <= limit;
  }

  void MoveTo(std::size_t at);  // begin_ := at, with the line-end bits from there on
  void MarkBuffer();            // the line ends, and the keyword's candidates when there is one
  std::size_t FindKeyword(std::size_t from) const;
  bool KeywordAt(std::size_t pos) const;  // the first and last characters already match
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
  std::uint64_t size_ = 0;
  std::uint64_t buffer_offset_ = 0;  // where in the file buffer_[0] stands
  std::size_t filled_ = 0;           // the bytes the last read put into the buffer
  bool at_end_ = false;              // the file has no more bytes, or a character 26 was met
  std::string line_;                 // a line that crossed the buffer's end
  bool pending_lf_ = false;  // the last line ended with a carriage return at the buffer's end
  // One bit for each byte of the buffer, set where a line ends: at a carriage return, and
  // at a line feed that does not follow one. Marked for the whole buffer when it is
  // filled, so that each byte is scanned once and lines are counted by whole words.
  std::vector<std::uint64_t> line_ends_;
  std::size_t end_words_ = 0;   // the words that cover the buffer's bytes
  std::size_t end_word_ = 0;    // the word that holds the next line end
  std::uint64_t end_bits_ = 0;  // that word without the ends before begin_
  std::string keyword_;
  // One bit for each byte of the buffer, set where the keyword's first character stands
  // with its last character at the right distance: the places where it may start.
  std::vector<std::uint64_t> keyword_marks_;
  // The keyword's characters after the first, up to eight of them, as one word and the
  // mask of those bytes: a candidate is checked with one comparison.
  std::uint64_t keyword_middle_ = 0, keyword_middle_mask_ = 0;
  // Where the keyword next occurs at or after the start of the current line (end_ when it
  // does not occur again in the buffer).
  std::size_t keyword_at_ = 0;
  bool line_has_keyword_ = false;
};

}  // namespace quarnel
