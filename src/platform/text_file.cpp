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

// The scans read whole blocks from any position before the end of the data, and a keyword
// candidate's last byte up to kMaxLine further: the buffer has that much room behind it.
constexpr std::size_t kBlock = 64;
constexpr std::size_t kSlack = kBlock + TextFile::kMaxLine + 16;

// Bit i set when p[i] is a carriage return or a line feed, for the 64 bytes at p.
std::uint64_t LineEndBits(const char* p) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
    bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(ends))} << (16 * i);
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < kBlock; ++i)
    if (p[i] == '\r' || p[i] == '\n') bits |= std::uint64_t{1} << i;
  return bits;
#endif
}

}  // namespace

TextFile::TextFile() : TextFile(kDefaultBufferSize) {}

TextFile::TextFile(std::size_t buffer_size)
    : capacity_(std::max<std::size_t>(buffer_size, 1)), buffer_(capacity_ + kSlack) {
  line_.reserve(kMaxLine);
}

TextFile::~TextFile() {
  if (fd_ >= 0) close(fd_);
}

void TextFile::Open(const std::string& name) {
  if (IsOpen()) Close();
  name_ = name;
  Reset();
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) ThrowFileError(errno, name, FileOp::kRead);
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    // A directory opens for reading on POSIX, but it is no text file.
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd);
    ThrowFileError(error, name, FileOp::kRead);
  }
  fd_ = fd;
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
  scan_at_ = 0;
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
  keyword_at_ = keyword_.empty() ? end_ : FindKeyword(begin_);
}

bool TextFile::Fill() {
  if (at_end_) return false;
  begin_ = end_ = 0;
  ssize_t n;
  do {
    n = read(fd_, buffer_.data(), capacity_);
  } while (n < 0 && errno == EINTR);
  if (n < 0) ThrowFileError(errno, name_, FileOp::kRead);
  const auto got = static_cast<std::size_t>(n);
  const void* mark = std::memchr(buffer_.data(), kEndOfFile, got);
  end_ = mark == nullptr
             ? got
             : static_cast<std::size_t>(static_cast<const char*>(mark) - buffer_.data());
  if (n == 0 || end_ < got) at_end_ = true;
  StartScanAt(0);
  keyword_at_ = keyword_.empty() ? end_ : FindKeyword(0);
  return end_ > 0;
}

void TextFile::StartScanAt(std::size_t at) {
  scan_at_ = at;
  end_bits_ = at < end_ ? LineEndBits(buffer_.data() + at) : 0;
}

std::size_t TextFile::ScanForLineEnd() {
  while (end_bits_ == 0) {
    if (scan_at_ + kBlock >= end_) return end_;
    scan_at_ += kBlock;
    end_bits_ = LineEndBits(buffer_.data() + scan_at_);
  }
  return scan_at_ + static_cast<std::size_t>(__builtin_ctzll(end_bits_));
}

std::size_t TextFile::FindKeyword(std::size_t from) const {
  const std::size_t size = keyword_.size();
  // A word longer than a kept line is never found; end_ also stands for "none".
  if (size > kMaxLine || from >= end_ || end_ - from < size) return end_;
  const char* data = buffer_.data();
#if defined(__SSE2__)
  // Candidates are where the word's first and last characters both stand; the rest is
  // compared only there.
  const __m128i first = _mm_set1_epi8(keyword_.front());
  const __m128i last = _mm_set1_epi8(keyword_.back());
  const std::size_t final_start = end_ - size;  // the last position the word can start at
  for (std::size_t at = from; at <= final_start; at += 16) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + size - 1));
    unsigned candidates = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
    while (candidates != 0) {
      const std::size_t pos = at + static_cast<std::size_t>(__builtin_ctz(candidates));
      if (pos > final_start) return end_;
      if (size <= 2 || std::memcmp(data + pos + 1, keyword_.data() + 1, size - 2) == 0) return pos;
      candidates &= candidates - 1;
    }
  }
  return end_;
#else
  const std::size_t found = std::string_view(data + from, end_ - from).find(keyword_);
  return found == std::string_view::npos ? end_ : from + found;
#endif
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
    const std::size_t stop = std::min(NextLineEnd(), end_);
    if (stop < end_ && line_.empty()) return TakeLine(stop);
    // The line crosses the end of the buffer: keep what fits in line_.
    line_.append(buffer_.data() + begin_, std::min(stop - begin_, kMaxLine - line_.size()));
    if (stop < end_) {
      PassLineEnd(stop);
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
