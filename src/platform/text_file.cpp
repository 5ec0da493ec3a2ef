#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/runtime_error.h"

namespace quarnel {

namespace {

constexpr char kEndOfFile = 26;

// The scans read whole 64-byte blocks from positions before the end of the data, each
// byte together with the one a keyword's length further on (a keyword is at most a kept
// line long), and eight bytes for a keyword's middle: the buffer has that much room
// behind it.
constexpr std::size_t kBlock = 64;
constexpr std::size_t kSlack = kBlock + TextFile::kMaxLine;

#if defined(__SSE2__)

// Bits of the carriage returns and of the line feeds among the 64 bytes at p.
void LineEndBits(const char* p, std::uint64_t& cr, std::uint64_t& lf) {
  const __m128i wanted_cr = _mm_set1_epi8('\r');
  const __m128i wanted_lf = _mm_set1_epi8('\n');
  cr = lf = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const auto crs = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted_cr)));
    const auto lfs = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted_lf)));
    cr |= std::uint64_t{crs} << (16 * i);
    lf |= std::uint64_t{lfs} << (16 * i);
  }
}

// The same, and the bits where p[i] is `first` and p[i + distance] is `last`.
void LineEndAndPairBits(const char* p, std::size_t distance, char first, char last,
                        std::uint64_t& cr, std::uint64_t& lf, std::uint64_t& pairs) {
  const __m128i wanted_cr = _mm_set1_epi8('\r');
  const __m128i wanted_lf = _mm_set1_epi8('\n');
  const __m128i wanted_first = _mm_set1_epi8(first);
  const __m128i wanted_last = _mm_set1_epi8(last);
  cr = lf = pairs = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i + distance));
    const __m128i both =
        _mm_and_si128(_mm_cmpeq_epi8(v, wanted_first), _mm_cmpeq_epi8(tail, wanted_last));
    const auto crs = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted_cr)));
    const auto lfs = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted_lf)));
    const auto boths = static_cast<std::uint16_t>(_mm_movemask_epi8(both));
    cr |= std::uint64_t{crs} << (16 * i);
    lf |= std::uint64_t{lfs} << (16 * i);
    pairs |= std::uint64_t{boths} << (16 * i);
  }
}

#else  // the same, a byte at a time

void LineEndBits(const char* p, std::uint64_t& cr, std::uint64_t& lf) {
  cr = lf = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    cr |= std::uint64_t{p[i] == '\r'} << i;
    lf |= std::uint64_t{p[i] == '\n'} << i;
  }
}

void LineEndAndPairBits(const char* p, std::size_t distance, char first, char last,
                        std::uint64_t& cr, std::uint64_t& lf, std::uint64_t& pairs) {
  LineEndBits(p, cr, lf);
  pairs = 0;
  for (std::size_t i = 0; i < kBlock; ++i)
    pairs |= std::uint64_t{p[i] == first && p[i + distance] == last} << i;
}

#endif

// Without a popcount instruction std::popcount calls out of line: this is inline.
std::size_t CountBits(std::uint64_t x) {
#if defined(__POPCNT__)
  return static_cast<std::size_t>(std::popcount(x));
#else
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<std::size_t>((x * 0x0101010101010101u) >> 56);
#endif
}

std::uint64_t LoadWord(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

}  // namespace

TextFile::TextFile() : TextFile(kDefaultBufferSize) {}

TextFile::TextFile(std::size_t buffer_size)
    : capacity_(std::max<std::size_t>(buffer_size, 1)),
      buffer_(capacity_ + kSlack),
      line_ends_((capacity_ + kWordBits - 1) / kWordBits),
      keyword_marks_(line_ends_.size()) {
  line_.reserve(kMaxLine);
}

TextFile::~TextFile() {
  if (fd_ >= 0) close(fd_);
}

void TextFile::Open(const std::string& name) {
  if (IsOpen()) Close();
  name_ = name;
  Reset();
  // Without blocking: a FIFO put where the log was would wait for a writer forever. Only a
  // regular file is a log; a directory, FIFO or device is refused as a file that cannot
  // be read (O_NONBLOCK changes nothing for a regular file's reads).
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) ThrowFileError(errno, name, FileOp::kRead);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int error = errno;
    close(fd);
    ThrowFileError(error, name, FileOp::kRead);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    ThrowRuntimeError(kAccessDenied, name);
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
}

void TextFile::Close() {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  const int fd = fd_;
  fd_ = -1;
  Reset();
  // The file was only read; a failing close loses nothing, and after EINTR it is closed.
  if (close(fd) != 0 && errno != EINTR) ThrowFileError(errno, name_, FileOp::kRead);
}

void TextFile::Reset() {
  begin_ = end_ = 0;
  buffer_offset_ = 0;
  filled_ = 0;
  end_words_ = end_word_ = 0;
  end_bits_ = 0;
  keyword_at_ = 0;
  line_has_keyword_ = false;
  at_end_ = false;
  pending_lf_ = false;
  line_.clear();
}

void TextFile::Rewind() {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  Reset();
  if (lseek(fd_, 0, SEEK_SET) < 0) ThrowFileError(errno, name_, FileOp::kRead);
}

void TextFile::SetKeyword(std::string_view word) {
  keyword_.assign(word);
  line_has_keyword_ = false;
  unsigned char middle[8] = {}, mask[8] = {};
  for (std::size_t i = 1; i + 1 < keyword_.size() && i <= 8; ++i) {
    middle[i - 1] = static_cast<unsigned char>(keyword_[i]);
    mask[i - 1] = 0xFF;
  }
  std::memcpy(&keyword_middle_, middle, sizeof middle);
  std::memcpy(&keyword_middle_mask_, mask, sizeof mask);
  if (end_ > 0) MarkBuffer();  // the candidates of the new word in what is left to read
  keyword_at_ = keyword_.empty() ? end_ : FindKeyword(begin_);
}

bool TextFile::Fill() {
  if (at_end_) return false;
  begin_ = end_ = 0;
  buffer_offset_ += filled_;
  filled_ = 0;
  ssize_t n;
  do {
    n = read(fd_, buffer_.data(), capacity_);
  } while (n < 0 && errno == EINTR);
  if (n < 0) ThrowFileError(errno, name_, FileOp::kRead);
  const auto got = static_cast<std::size_t>(n);
  filled_ = got;
  const void* mark = std::memchr(buffer_.data(), kEndOfFile, got);
  end_ = mark == nullptr
             ? got
             : static_cast<std::size_t>(static_cast<const char*>(mark) - buffer_.data());
  if (n == 0 || end_ < got) at_end_ = true;
  MarkBuffer();
  MoveTo(0);
  keyword_at_ = keyword_.empty() ? end_ : FindKeyword(0);
  return end_ > 0;
}

void TextFile::MarkBuffer() {
  end_words_ = (end_ + kWordBits - 1) / kWordBits;
  const char* data = buffer_.data();
  const bool with_keyword = !keyword_.empty() && keyword_.size() <= kMaxLine;
  std::uint64_t after_cr = 0;  // the last byte of the word before was a carriage return
  for (std::size_t w = 0; w < end_words_; ++w) {
    std::uint64_t cr, lf;
    if (with_keyword)
      LineEndAndPairBits(data + w * kBlock, keyword_.size() - 1, keyword_.front(), keyword_.back(),
                         cr, lf, keyword_marks_[w]);
    else
      LineEndBits(data + w * kBlock, cr, lf);
    line_ends_[w] = cr | (lf & ~((cr << 1) | after_cr));
    after_cr = cr >> (kWordBits - 1);
  }
  // Bytes past end_ (left from an earlier fill, or after a character 26) end nothing.
  if (end_ % kWordBits != 0)
    line_ends_[end_words_ - 1] &= (std::uint64_t{1} << (end_ % kWordBits)) - 1;
}

void TextFile::MoveTo(std::size_t at) {
  begin_ = at;
  end_word_ = at / kWordBits;
  end_bits_ =
      end_word_ < end_words_ ? line_ends_[end_word_] & (~std::uint64_t{0} << (at % kWordBits)) : 0;
}

bool TextFile::KeywordAt(std::size_t pos) const {
  const char* data = buffer_.data();
  if ((LoadWord(data + pos + 1) & keyword_middle_mask_) != keyword_middle_) return false;
  const std::size_t size = keyword_.size();
  return size <= 10 || std::memcmp(data + pos + 9, keyword_.data() + 9, size - 10) == 0;
}

std::size_t TextFile::FindKeyword(std::size_t from) const {
  const std::size_t size = keyword_.size();
  // A word longer than a kept line is never found; end_ also stands for "none".
  if (size > kMaxLine || from >= end_ || end_ - from < size) return end_;
  const std::size_t final_start = end_ - size;  // the last position the word can start at
  std::size_t word = from / kWordBits;
  std::uint64_t candidates = keyword_marks_[word] & (~std::uint64_t{0} << (from % kWordBits));
  for (;;) {
    for (; candidates != 0; candidates &= candidates - 1) {
      const std::size_t pos =
          word * kWordBits + static_cast<std::size_t>(std::countr_zero(candidates));
      if (pos > final_start) return end_;
      if (KeywordAt(pos)) return pos;
    }
    if (++word >= end_words_) return end_;
    candidates = keyword_marks_[word];
  }
}

std::size_t TextFile::SkipLinesWithoutKeyword() {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  if (keyword_.empty()) return 0;
  SkipPendingLf();
  if (!Available() || begin_ + 1 >= end_) return 0;
  if (keyword_at_ < begin_) keyword_at_ = FindKeyword(begin_);
  // The lines that end before the keyword are passed, and before the buffer's last byte: a
  // carriage return there may pair with a line feed still unread.
  const std::size_t limit = std::min(keyword_at_, end_ - 1);
  if (limit <= begin_) return 0;
  const std::size_t last_word = (limit - 1) / kWordBits;
  std::size_t word = begin_ / kWordBits;
  std::uint64_t bits = line_ends_[word] & (~std::uint64_t{0} << (begin_ % kWordBits));
  std::size_t passed = 0, last_end = 0;
  for (;; bits = line_ends_[++word]) {
    if (word == last_word) {
      const std::size_t below = (limit - 1) % kWordBits + 1;  // bits of positions < limit
      if (below < kWordBits) bits &= (std::uint64_t{1} << below) - 1;
    }
    if (bits != 0) {
      passed += CountBits(bits);
      last_end =
          word * kWordBits + (kWordBits - 1) - static_cast<std::size_t>(std::countl_zero(bits));
    }
    if (word == last_word) break;
  }
  if (passed == 0) return 0;
  // last_end < end_ - 1, so its line feed, if any, is in the buffer.
  const bool cr_lf = buffer_[last_end] == '\r' && buffer_[last_end + 1] == '\n';
  MoveTo(last_end + (cr_lf ? 2 : 1));
  return passed;
}

bool TextFile::Available() {
  return begin_ < end_ || Fill();
}

void TextFile::SkipPendingLf() {
  if (!pending_lf_) return;
  pending_lf_ = false;
  if (Available() && buffer_[begin_] == '\n') MoveTo(begin_ + 1);
}

bool TextFile::EofAtBufferEnd() {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  SkipPendingLf();
  return !Available();
}

std::string_view TextFile::ReadLineAcrossBuffers() {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  SkipPendingLf();
  line_.clear();
  line_has_keyword_ = false;
  if (!Available()) return {};
  for (;;) {
    const std::size_t stop = NextLineEnd();
    if (stop < end_ && line_.empty()) return TakeLine(stop);
    // The line crosses the end of the buffer: keep what fits in line_.
    line_.append(buffer_.data() + begin_, std::min(stop - begin_, kMaxLine - line_.size()));
    if (stop < end_) {
      TakeLine(stop);
      break;
    }
    begin_ = end_;
    if (!Fill()) break;
  }
  // The word may stand across the buffers' seam: look for it in the line as kept.
  line_has_keyword_ = !keyword_.empty() && line_.find(keyword_) != std::string::npos;
  return line_;
}

}  // namespace quarnel
