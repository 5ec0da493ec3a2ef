// Text files read line by line, read-only, through a large buffer. A line ends at a
// carriage return, at one or more carriage returns and a line feed together, or at a line
// feed alone; character 26 ends the file; a line keeps at most its first 255 characters.
// Reading after the end is no error: every further read yields an empty line.
//
// A capture that holds terminal control (an escape or a backspace) is read as the screen
// showed it: from the line that holds the first such byte to the end, each line is a row
// of an 80-column terminal as it stood when the cursor left it (terminal_rows.h), decoded
// by the terminal parser of terminal_stream.h. Up to there, and in a log without any, the
// lines are those of the plain rules above.
//
// A reader may name one keyword; every line read then also tells whether it holds that
// word within its kept characters. The buffer is searched for the word as a whole, so a
// line without it costs nothing more than its line end.
//
// Each buffer is scanned once, as it is filled, for its line ends, its character 26 and the
// keyword's candidates, with the widest vectors the processor offers (AVX2 or SSE2, chosen
// when the program runs) or a byte at a time; every way gives the same lines.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_rows.h"
#include "platform/terminal_stream.h"

namespace quarnel {

class TextFile {
 public:
  static constexpr std::size_t kMaxLine = 255;

  static constexpr std::size_t kDefaultBufferSize = 256 * 1024;

  // How a buffer is scanned: kBest is the widest the processor offers.
  enum class Scan { kBest, kBytes, kSse2, kAvx2 };
  // Whether this build and processor can scan that way.
  static bool Supports(Scan scan);

  TextFile();
  // A buffer of another size (at least 1 byte): tests use small ones to reach the buffer's
  // edges with small files; and a way of scanning (one this machine supports), so that
  // tests can compare them.
  explicit TextFile(std::size_t buffer_size, Scan scan = Scan::kBest);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Throws RuntimeError when the file cannot be opened.
  void Open(const std::string& name);
  // Standard input as the file, whatever it is but a directory (a pipe is read as it
  // comes; its size is 0), named "standard input".
  void OpenStandardInput();
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }
  // The file's size in bytes when it was opened.
  std::uint64_t Size() const { return size_; }
  // The bytes taken by the lines read so far (and their line ends), for a share-read
  // progress report.
  std::uint64_t BytesRead() const { return buffer_offset_ + (rendering_ ? raw_begin_ : begin_); }
  // True once the lines are the rows of a terminal (the log holds terminal control).
  bool Rendering() const { return rendering_; }
  Scan scan() const { return scan_; }  // never kBest: the way chosen for it

  // Back to the first line (a pipe only before it was read from).
  void Rewind();

  // True when no character is left before the end of the file (or a character 26).
  bool Eof() {
    if (begin_ < end_ && owed_ends_ == 0) return false;
    return EofAtBufferEnd();
  }

  // The next line, valid until the next call. Past the end: the empty line.
  std::string_view ReadLine() {
    if (begin_ < end_ && owed_ends_ == 0) {
      const std::size_t stop = NextLineEnd();
      if (stop < end_) return TakeLine(stop);
    }
    return ReadLineAcrossBuffers();
  }

  // Passes `lines` lines as that many ReadLine calls would, past the end too, without
  // handing them out; LineHasKeyword is then false.
  void SkipLines(std::size_t lines) {
    for (; lines > 0; --lines) {
      if (begin_ < end_ && owed_ends_ == 0) {
        const std::size_t stop = NextLineEnd();
        if (stop < end_) {
          PassLine(stop);
          continue;
        }
      }
      ReadLineAcrossBuffers();
    }
    line_has_keyword_ = false;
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
  std::size_t SkipLinesWithoutKeyword() {
    // Inline for the line that holds the word next, as every line of some logs does.
    if (begin_ < end_ && owed_ends_ == 0) {
      if (keyword_at_ < begin_) keyword_at_ = FindKeyword(begin_);
      if (keyword_at_ <= NextLineEnd()) return 0;
    }
    return SkipLinesBeforeKeyword();
  }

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

  // Where the text of the line from start ends, that ends at stop (the last byte of its
  // line end, inside the buffer): before the carriage returns before a line feed, else
  // before stop. Off the way from one line to the next: only lines handed out need it.
  std::size_t TextEnd(std::size_t start, std::size_t stop) const {
    std::size_t end =
        stop - (stop > start && buffer_[stop] == '\n' && buffer_[stop - 1] == '\r' ? 1 : 0);
    if (end < stop) [[unlikely]] {
      while (end > start && buffer_[end - 1] == '\r') --end;
    }
    return end;
  }

  // Ends the line at stop (the next line end, inside the buffer) and returns it, cut to
  // kMaxLine.
  std::string_view TakeLine(std::size_t stop) {
    const std::size_t start = begin_;
    PassLine(stop);
    const std::size_t text = TextEnd(start, stop) - start;
    const std::size_t length = text < kMaxLine ? text : kMaxLine;
    if (!keyword_.empty()) line_has_keyword_ = KeywordWithin(start, start + length);
    return std::string_view(buffer_ + start, length);
  }

  // Moves past the line that ends at stop (the next line end, inside the buffer). The
  // next line starts right after it, whatever the bytes: the way from line to line reads
  // none of them.
  void PassLine(std::size_t stop) {
    end_bits_ &= end_bits_ - 1;
    begin_ = stop + 1;
  }

  bool KeywordWithin(std::size_t start, std::size_t limit) {
    if (keyword_at_ < start) keyword_at_ = FindKeyword(start);
    return keyword_at_ + keyword_.size() <= limit;
  }

  // Where the keyword next starts at or after `from`, end_ when nowhere in the buffer.
  std::size_t FindKeyword(std::size_t from) const {
    if (!keyword_marked_ || from >= end_) return end_;
    std::size_t word = from / kWordBits;
    std::uint64_t bits = keyword_marks_[word] & (~std::uint64_t{0} << (from % kWordBits));
    for (;;) {
      for (; bits != 0; bits &= bits - 1) {
        const std::size_t pos = word * kWordBits + static_cast<std::size_t>(std::countr_zero(bits));
        if (pos + keyword_.size() > end_) return end_;
        if (KeywordAt(pos)) return pos;
      }
      if (++word >= end_words_) return end_;
      bits = keyword_marks_[word];
    }
  }

  // The keyword's first and last characters already match at pos.
  bool KeywordAt(std::size_t pos) const {
    std::uint64_t middle;
    std::memcpy(&middle, buffer_ + pos + 1, sizeof middle);
    if ((middle & keyword_middle_mask_) != keyword_middle_) return false;
    const std::size_t size = keyword_.size();
    return size <= 10 || std::memcmp(buffer_ + pos + 9, keyword_.data() + 9, size - 10) == 0;
  }

  void MoveTo(std::size_t at);  // begin_ := at, with the line-end bits from there on
  // Marks the line ends of the first `size` bytes of the buffer, and the keyword's
  // candidates when there is one; end_ := where the first stop byte (a character 26, an
  // escape or a backspace) stands among them, or size.
  void MarkBuffer(std::size_t size);
  void CutAt(std::size_t at);                          // end_ := at, no line end at or after it
  std::size_t LineStartBefore(std::size_t pos) const;  // after the last line end before pos
  std::size_t ReadSome();                              // one read into the buffer; the bytes it got
  // After a fill: the carriage returns carried from the data before meet what follows.
  void SettleCarriedCrs();
  bool TakeOwedEnd();
  // From the rendering's start on (false when the plain reading has not reached one): the
  // rows of the terminal. line_start: where in the file the line that holds the first
  // control starts, when that is before the buffer (a line read across buffers): its bytes
  // are read again from there, whole.
  bool StartRendering(std::uint64_t line_start);
  void ReadAgain(std::uint64_t from, std::uint64_t to);  // those bytes of the file, rendered
  bool RowReady();  // renders until a row is ready; false at the end
  bool RawFill();   // more raw bytes for the renderer; false at the end of the log
  std::string_view ReadRow();
  bool FileHasLineFeed();  // before any character 26
  std::size_t SkipLinesBeforeKeyword();
  std::size_t LineEndsBefore(std::size_t pos) const;  // in the buffer, pos < end_
  bool Fill();       // reads more into the buffer; false at the end of the file
  bool Available();  // fills the buffer when it is used up; false at the end
  bool EofAtBufferEnd();
  std::string_view ReadLineAcrossBuffers();
  void Reset();

  struct FreeBuffer {
    void operator()(char* p) const;
  };

  int fd_ = -1;
  std::string name_;
  std::size_t capacity_;
  Scan scan_;
  // A page, then the buffer: capacity_ bytes and room for the scans to read past end_. The
  // page puts the buffer at a page's start: the system's copy from the page cache runs
  // several times slower into some addresses just past one (where an allocator puts large
  // blocks).
  std::unique_ptr<char[], FreeBuffer> storage_;
  char* buffer_;
  std::size_t begin_ = 0, end_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t buffer_offset_ = 0;  // where in the file buffer_[0] stands
  std::size_t filled_ = 0;           // the bytes the last read put into the buffer
  bool at_end_ = false;              // the file has no more bytes, or a character 26 was met
  std::string line_;                 // a line that crossed the buffer's end, or a row
  // Carriage returns at the end of the data read, cut off until what follows them is read:
  // one line end when a line feed comes next, else one each.
  std::size_t carried_crs_ = 0;
  // Line ends those made that are still to be handed out, before the byte at begin_: the
  // line read so far ends, and the others are empty lines.
  std::size_t owed_ends_ = 0;

  // One bit for each byte of the buffer, set at the last byte of each line end: at a line
  // feed, and at a carriage return from which no run of carriage returns leads to a line
  // feed (those at the end of the data are cut off and carried). Marked for the whole buffer when
  // it is filled, so that each byte is scanned once and lines are counted by whole words.
  std::vector<std::uint64_t> line_ends_;
  // For each word of line_ends_, the line ends in the words before it.
  std::vector<std::uint32_t> line_counts_;
  std::size_t end_words_ = 0;   // the words that cover the buffer's bytes
  std::size_t end_word_ = 0;    // the word that holds the next line end
  std::uint64_t end_bits_ = 0;  // that word without the ends before begin_
  std::string keyword_;
  bool keyword_marked_ = false;  // a keyword no longer than a kept line: its marks are kept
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

  // The rendering, kept after the plain reading's state that every line uses: where in the
  // buffer it starts once the plain lines reach it (kNoRender for nowhere yet), and from
  // there on the raw bytes it has still to decode.
  static constexpr std::size_t kNoRender = ~std::size_t{0};
  std::size_t render_at_ = kNoRender;
  bool render_after_cr_ = false;  // the plain line before it ended at carriage returns
  // The same for the line at the end of the data read, which goes on in the next fill.
  bool tail_after_cr_ = false;
  // The line that holds the first control has bytes before it: a line is owed, as a plain
  // reading that stopped anywhere in those bytes would have promised one.
  bool render_keeps_row_ = false;
  bool rendering_ = false;
  std::size_t raw_begin_ = 0, raw_end_ = 0;
  bool raw_at_end_ = false;  // nothing more to read: the end of the file or a character 26
  bool rows_finished_ = false;
  TerminalStream stream_;
  TerminalRows rows_;
};

}  // namespace quarnel
