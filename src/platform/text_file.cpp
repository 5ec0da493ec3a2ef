#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUARNEL_SCAN_AVX2 1
#endif

#include "platform/runtime_error.h"

namespace quarnel {

namespace {

constexpr char kEndOfFile = 26;
// The bytes of terminal control that make a log one to render as the screen showed it.
constexpr char kEscape = 27, kBackspace = 8;

// The scans read whole 64-byte blocks from positions before the end of the data, each
// byte together with the one after it and the one a keyword's length further on (a
// keyword is at most a kept line long), and eight bytes for a keyword's middle: the buffer
// has that much room behind it. The byte right after the data is never a line feed or a
// carriage return.
constexpr std::size_t kBlock = 64;
constexpr std::size_t kSlack = kBlock + TextFile::kMaxLine;
constexpr std::size_t kPage = 4096;

// One scan of a buffer: every 64-byte block from the start gets a word of line-end bits,
// the count of line ends before it, and with a keyword a word of bits where its first
// character stands with its last at the right distance.
struct MarkJob {
  const char* data;
  std::size_t size;  // the bytes read; a character 26 past them is left from before
  std::uint64_t* ends;
  std::uint32_t* counts;  // for each block, the line ends in the blocks before it
  std::uint64_t* marks;
  char first, last;
  std::size_t last_at;  // from the keyword's first character
};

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

// A scan returns where the first stop byte (a character 26, an escape or a backspace)
// stands before job.size, or job.size.
using MarkFunction = std::size_t (*)(const MarkJob&);

// Whether the bytes from `from` (before `end`) are carriage returns up to a line feed. Many
// blocks may end inside one long run of them: the run's end is kept for the next question.
class CrRunLookahead {
 public:
  bool operator()(const char* from, const char* end) {
    if (from >= run_end_) {
      run_end_ = from;
      while (run_end_ < end && *run_end_ == '\r') ++run_end_;
      line_feed_ = run_end_ < end && *run_end_ == '\n';
    }
    return line_feed_;
  }

 private:
  const char* run_end_ = nullptr;
  bool line_feed_ = false;
};

// The line ends of a block, each at its last byte: its line feeds, and its carriage returns
// from which no run of carriage returns leads to a line feed (one or more of them before a
// line feed are one line end with it). lf_after: the bytes after the block are carriage
// returns up to a line feed, or a line feed.
inline std::uint64_t LineEnds(std::uint64_t cr, std::uint64_t lf, bool lf_after) {
  std::uint64_t joined = cr & ((lf >> 1) | (std::uint64_t{lf_after} << (kBlock - 1)));
  std::uint64_t run = cr & (cr >> 1);  // a carriage return that another follows
  if (run != 0) {
    // Back through the runs, doubling the reach at each step.
    for (unsigned reach = 1; reach < kBlock; reach *= 2) {
      joined |= run & (joined >> reach);
      run &= run >> reach;
    }
  }
  return lf | (cr & ~joined);
}

// The same for a block at p of a scan that ends at end.
inline std::uint64_t BlockLineEnds(std::uint64_t cr, std::uint64_t lf, const char* p,
                                   const char* end, CrRunLookahead& after) {
  return LineEnds(cr, lf, (cr >> (kBlock - 1)) != 0 && after(p + kBlock, end));
}

// A byte where the plain reading of a buffer stops: a character 26, or terminal control.
inline bool IsStopByte(char c) {
  return c == kEndOfFile || c == kEscape || c == kBackspace;
}

// The scan's end in a block that holds a stop byte (eof, their bits, not 0): only the last
// block can hold bytes past the size, and those are left from before.
inline std::size_t EndOfFileAt(std::uint64_t eof, std::size_t block_start, std::size_t size) {
  const std::size_t at = block_start + static_cast<std::size_t>(std::countr_zero(eof));
  return at < size ? at : size;
}

std::size_t Blocks(const MarkJob& job) {
  return (job.size + kBlock - 1) / kBlock;
}

template <bool kKeyword>
std::size_t MarkBytes(const MarkJob& job) {
  std::uint32_t lines = 0;
  CrRunLookahead after;
  for (std::size_t w = 0, blocks = Blocks(job); w < blocks; ++w) {
    const char* p = job.data + w * kBlock;
    std::uint64_t cr = 0, lf = 0, eof = 0, pairs = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
      cr |= std::uint64_t{p[i] == '\r'} << i;
      lf |= std::uint64_t{p[i] == '\n'} << i;
      eof |= std::uint64_t{IsStopByte(p[i])} << i;
      if constexpr (kKeyword)
        pairs |= std::uint64_t{p[i] == job.first && p[i + job.last_at] == job.last} << i;
    }
    job.ends[w] = BlockLineEnds(cr, lf, p, job.data + job.size, after);
    job.counts[w] = lines;
    lines += static_cast<std::uint32_t>(CountBits(job.ends[w]));
    if constexpr (kKeyword) job.marks[w] = pairs;
    if (eof != 0) return EndOfFileAt(eof, w * kBlock, job.size);
  }
  return job.size;
}

#if defined(__SSE2__)

inline std::uint64_t Mask16(__m128i v, int shift) {
  return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(v))} << shift;
}

template <bool kKeyword>
std::size_t MarkSse2(const MarkJob& job) {
  const __m128i cr_byte = _mm_set1_epi8('\r'), lf_byte = _mm_set1_epi8('\n');
  const __m128i one = _mm_set1_epi8(1), escape_byte = _mm_set1_epi8(kEscape);
  const __m128i backspace_byte = _mm_set1_epi8(kBackspace);
  const __m128i first = _mm_set1_epi8(job.first), last = _mm_set1_epi8(job.last);
  std::uint32_t lines = 0;
  CrRunLookahead after;
  for (std::size_t w = 0, blocks = Blocks(job); w < blocks; ++w) {
    const char* p = job.data + w * kBlock;
    std::uint64_t cr = 0, lf = 0, pairs = 0;
    __m128i eofs = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      cr |= Mask16(_mm_cmpeq_epi8(v, cr_byte), 16 * i);
      lf |= Mask16(_mm_cmpeq_epi8(v, lf_byte), 16 * i);
      // 26 and 27 are one comparison with the low bit set.
      eofs = _mm_or_si128(eofs, _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, one), escape_byte),
                                             _mm_cmpeq_epi8(v, backspace_byte)));
      if constexpr (kKeyword) {
        const __m128i tail =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i + job.last_at));
        pairs |=
            Mask16(_mm_and_si128(_mm_cmpeq_epi8(v, first), _mm_cmpeq_epi8(tail, last)), 16 * i);
      }
    }
    job.ends[w] = BlockLineEnds(cr, lf, p, job.data + job.size, after);
    job.counts[w] = lines;
    lines += static_cast<std::uint32_t>(CountBits(job.ends[w]));
    if constexpr (kKeyword) job.marks[w] = pairs;
    // Almost never: the exact bits only then.
    if (_mm_movemask_epi8(eofs) != 0) {
      std::uint64_t eof = 0;
      for (std::size_t i = 0; i < kBlock; ++i) eof |= std::uint64_t{IsStopByte(p[i])} << i;
      return EndOfFileAt(eof, w * kBlock, job.size);
    }
  }
  return job.size;
}

#endif

#if defined(QUARNEL_SCAN_AVX2)

[[gnu::target("avx2,popcnt")]] inline std::uint64_t Mask32(__m256i v, int shift) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(v))} << shift;
}

[[gnu::target("avx2,popcnt")]] inline __m256i Load32(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The stop bytes among 32 bytes: each is the entry of a table looked up by its low four
// bits (8, 26 and 27 differ there), so one lookup and one comparison find all three.
[[gnu::target("avx2,popcnt")]] inline __m256i StopBytes32(__m256i v, __m256i table) {
  return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v), v);
}

// The line ends among 32 bytes at p, each at its last byte, from them and the bytes one
// after, as long as no carriage return is followed by another (cr_cr says where one is).
[[gnu::target("avx2,popcnt")]] inline __m256i LineEnds32(__m256i v, const char* p, __m256i cr_byte,
                                                         __m256i lf_byte, __m256i& cr_cr) {
  const __m256i next = Load32(p + 1);
  const __m256i cr = _mm256_cmpeq_epi8(v, cr_byte);
  cr_cr = _mm256_or_si256(cr_cr, _mm256_and_si256(cr, _mm256_cmpeq_epi8(next, cr_byte)));
  return _mm256_or_si256(_mm256_cmpeq_epi8(v, lf_byte),
                         _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf_byte), cr));
}

// Where a keyword may start among the 32 bytes v at p.
[[gnu::target("avx2,popcnt")]] inline __m256i Candidates32(__m256i v, const char* p, __m256i first,
                                                           __m256i last, std::size_t last_at) {
  return _mm256_and_si256(_mm256_cmpeq_epi8(v, first),
                          _mm256_cmpeq_epi8(Load32(p + last_at), last));
}

template <bool kKeyword>
[[gnu::target("avx2,popcnt")]] std::size_t MarkAvx2(const MarkJob& job) {
  const __m256i cr_byte = _mm256_set1_epi8('\r'), lf_byte = _mm256_set1_epi8('\n');
  // Entry i is the stop byte whose low four bits are i; the others have the high bit set,
  // which no byte that looks them up has (a byte with it looks up 0).
  constexpr char kNone = static_cast<char>(0x80);
  const __m256i stop_table = _mm256_setr_epi8(
      kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kBackspace, kNone, kEndOfFile,
      kEscape, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
      kBackspace, kNone, kEndOfFile, kEscape, kNone, kNone, kNone, kNone);
  const __m256i first = _mm256_set1_epi8(job.first), last = _mm256_set1_epi8(job.last);
  const char* const data = job.data;
  const std::size_t size = job.size, last_at = job.last_at;
  std::uint64_t* const ends = job.ends;
  std::uint32_t* const counts = job.counts;
  std::uint64_t* const marks = job.marks;
  std::uint32_t lines = 0;
  CrRunLookahead after;
  for (std::size_t w = 0, blocks = Blocks(job); w < blocks; ++w) {
    const char* p = data + w * kBlock;
    const __m256i low = Load32(p), high = Load32(p + 32);
    __m256i cr_cr = _mm256_setzero_si256();
    std::uint64_t block_ends = Mask32(LineEnds32(low, p, cr_byte, lf_byte, cr_cr), 0) |
                               Mask32(LineEnds32(high, p + 32, cr_byte, lf_byte, cr_cr), 32);
    // Runs of carriage returns, which may lead to a line feed further on: the bits then.
    if (!_mm256_testz_si256(cr_cr, cr_cr)) {
      const std::uint64_t cr =
          Mask32(_mm256_cmpeq_epi8(low, cr_byte), 0) | Mask32(_mm256_cmpeq_epi8(high, cr_byte), 32);
      const std::uint64_t lf =
          Mask32(_mm256_cmpeq_epi8(low, lf_byte), 0) | Mask32(_mm256_cmpeq_epi8(high, lf_byte), 32);
      block_ends = BlockLineEnds(cr, lf, p, data + size, after);
    }
    ends[w] = block_ends;
    counts[w] = lines;
    lines += static_cast<std::uint32_t>(__builtin_popcountll(block_ends));
    if constexpr (kKeyword)
      marks[w] = Mask32(Candidates32(low, p, first, last, last_at), 0) |
                 Mask32(Candidates32(high, p + 32, first, last, last_at), 32);
    const __m256i low_eof = StopBytes32(low, stop_table);
    const __m256i high_eof = StopBytes32(high, stop_table);
    const __m256i eofs = _mm256_or_si256(low_eof, high_eof);
    if (!_mm256_testz_si256(eofs, eofs))
      return EndOfFileAt(Mask32(low_eof, 0) | Mask32(high_eof, 32), w * kBlock, size);
  }
  return size;
}

#endif

struct Scanner {
  TextFile::Scan scan;
  MarkFunction plain, with_keyword;
};

constexpr Scanner kScanners[] = {
#if defined(QUARNEL_SCAN_AVX2)
    {TextFile::Scan::kAvx2, MarkAvx2<false>, MarkAvx2<true>},
#endif
#if defined(__SSE2__)
    {TextFile::Scan::kSse2, MarkSse2<false>, MarkSse2<true>},
#endif
    {TextFile::Scan::kBytes, MarkBytes<false>, MarkBytes<true>},
};

bool ProcessorSupports(TextFile::Scan scan) {
#if defined(QUARNEL_SCAN_AVX2)
  if (scan == TextFile::Scan::kAvx2) {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  }
#endif
  return scan != TextFile::Scan::kBest;
}

// The scanners this build has, widest first, that the processor runs.
const Scanner& FindScanner(TextFile::Scan scan) {
  for (const Scanner& scanner : kScanners)
    if ((scan == TextFile::Scan::kBest || scanner.scan == scan) && ProcessorSupports(scanner.scan))
      return scanner;
  throw std::invalid_argument("TextFile: this machine cannot scan that way");
}

// The scanner of a way already found usable.
const Scanner& ScannerOf(TextFile::Scan scan) {
  for (const Scanner& scanner : kScanners)
    if (scanner.scan == scan) return scanner;
  return kScanners[std::size(kScanners) - 1];
}

}  // namespace

bool TextFile::Supports(Scan scan) {
  if (scan == Scan::kBest) return true;
  for (const Scanner& scanner : kScanners)
    if (scanner.scan == scan) return ProcessorSupports(scan);
  return false;
}

void TextFile::FreeBuffer::operator()(char* p) const {
  ::operator delete[](p, std::align_val_t{kPage});
}

TextFile::TextFile() : TextFile(kDefaultBufferSize) {}

TextFile::TextFile(std::size_t buffer_size, Scan scan)
    : capacity_(std::max<std::size_t>(buffer_size, 1)),
      scan_(FindScanner(scan).scan),
      storage_(static_cast<char*>(
          ::operator new[](kPage + capacity_ + kSlack, std::align_val_t{kPage}))),
      buffer_(storage_.get() + kPage),
      line_ends_((capacity_ + kWordBits - 1) / kWordBits),
      line_counts_(line_ends_.size()),
      keyword_marks_(line_ends_.size()) {
  // The scans read around the data: never uninitialised bytes.
  std::memset(storage_.get(), 0, kPage + capacity_ + kSlack);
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

void TextFile::OpenStandardInput() {
  if (IsOpen()) Close();
  name_ = "standard input";
  Reset();
  const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) ThrowFileError(errno, name_, FileOp::kRead);
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd);
    ThrowFileError(error, name_, FileOp::kRead);
  }
  fd_ = fd;
  size_ = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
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
  line_.clear();
  carried_crs_ = owed_ends_ = 0;
  render_at_ = kNoRender;
  render_after_cr_ = false;
  tail_after_cr_ = false;
  render_keeps_row_ = false;
  rendering_ = false;
  raw_begin_ = raw_end_ = 0;
  raw_at_end_ = false;
  rows_finished_ = false;
  stream_.Reset();
  rows_.Reset(false);
}

void TextFile::Rewind() {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  // A pipe cannot go back, but one not read from yet stands at its first line already.
  const bool untouched = buffer_offset_ == 0 && filled_ == 0 && !at_end_;
  Reset();
  if (lseek(fd_, 0, SEEK_SET) < 0 && !(errno == ESPIPE && untouched))
    ThrowFileError(errno, name_, FileOp::kRead);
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
  if (end_ > 0) MarkBuffer(end_);  // the candidates of the new word in what is left to read
  keyword_at_ = keyword_.empty() ? end_ : FindKeyword(begin_);
}

std::size_t TextFile::ReadSome() {
  ssize_t n;
  do {
    n = read(fd_, buffer_, capacity_);
  } while (n < 0 && errno == EINTR);
  if (n < 0) ThrowFileError(errno, name_, FileOp::kRead);
  return static_cast<std::size_t>(n);
}

bool TextFile::Fill() {
  if (at_end_) return false;
  for (;;) {
    begin_ = end_ = 0;
    buffer_offset_ += filled_;
    filled_ = 0;
    const std::size_t got = ReadSome();
    filled_ = got;
    // What an earlier fill left after the data must not pair with a carriage return at its
    // end.
    buffer_[got] = '\0';
    MarkBuffer(got);
    MoveTo(0);
    if (got == 0) {
      at_end_ = true;
      owed_ends_ += carried_crs_;
      carried_crs_ = 0;
      break;
    }
    if (end_ < got) {
      if (buffer_[end_] == kEndOfFile) {
        at_end_ = true;
      } else {
        // Terminal control: the plain lines end before the line that holds it, and the
        // rest of the log is rendered from there.
        render_at_ = LineStartBefore(end_);
        render_keeps_row_ = render_at_ < end_;
        render_after_cr_ =
            render_at_ > 0 ? buffer_[render_at_ - 1] == '\r' : carried_crs_ > 0 || tail_after_cr_;
        CutAt(render_at_);
        at_end_ = true;
      }
      SettleCarriedCrs();
      break;
    }
    // Carriage returns at the data's end wait for what follows them.
    std::size_t run = got;
    while (run > 0 && buffer_[run - 1] == '\r') --run;
    if (run == 0) {  // nothing but carriage returns: they only add to the run
      carried_crs_ += got;
      continue;
    }
    SettleCarriedCrs();
    carried_crs_ = got - run;
    if (run < got) CutAt(run);
    if (const std::size_t start = LineStartBefore(end_); start > 0)
      tail_after_cr_ = buffer_[start - 1] == '\r';
    else if (owed_ends_ > 0)
      tail_after_cr_ = true;
    break;
  }
  keyword_at_ = keyword_.empty() ? end_ : FindKeyword(0);
  return end_ > 0;
}

void TextFile::SettleCarriedCrs() {
  if (carried_crs_ == 0) return;
  std::size_t at = 0;
  while (at < end_ && buffer_[at] == '\r') ++at;
  // Before a line feed they and the buffer's first carriage returns are one line end with
  // it, which the line feed's mark makes; otherwise each is a line end of its own.
  if (at >= end_ || buffer_[at] != '\n') owed_ends_ += carried_crs_;
  carried_crs_ = 0;
}

void TextFile::CutAt(std::size_t at) {
  end_ = at;
  end_words_ = (end_ + kWordBits - 1) / kWordBits;
  if (end_ % kWordBits != 0)
    line_ends_[end_words_ - 1] &= (std::uint64_t{1} << (end_ % kWordBits)) - 1;
  MoveTo(begin_);
}

std::size_t TextFile::LineStartBefore(std::size_t pos) const {
  std::size_t word = pos / kWordBits;
  // The word that holds pos, when pos is not the first bit of one (it may be past the words).
  std::uint64_t bits =
      pos % kWordBits != 0 ? line_ends_[word] & ((std::uint64_t{1} << (pos % kWordBits)) - 1) : 0;
  while (bits == 0) {
    if (word == 0) return 0;
    bits = line_ends_[--word];
  }
  return word * kWordBits + (kWordBits - 1) - static_cast<std::size_t>(std::countl_zero(bits)) + 1;
}

void TextFile::MarkBuffer(std::size_t size) {
  const Scanner& scanner = ScannerOf(scan_);
  const bool with_keyword = !keyword_.empty() && keyword_.size() <= kMaxLine;
  const MarkJob job{buffer_,
                    size,
                    line_ends_.data(),
                    line_counts_.data(),
                    keyword_marks_.data(),
                    with_keyword ? keyword_.front() : '\0',
                    with_keyword ? keyword_.back() : '\0',
                    with_keyword ? keyword_.size() - 1 : 0};
  end_ = (with_keyword ? scanner.with_keyword : scanner.plain)(job);
  end_words_ = (end_ + kWordBits - 1) / kWordBits;
  // Bytes past end_ (left from an earlier fill, or after a character 26) end nothing.
  if (end_ % kWordBits != 0)
    line_ends_[end_words_ - 1] &= (std::uint64_t{1} << (end_ % kWordBits)) - 1;
  keyword_marked_ = with_keyword;
}

void TextFile::MoveTo(std::size_t at) {
  begin_ = at;
  end_word_ = at / kWordBits;
  end_bits_ =
      end_word_ < end_words_ ? line_ends_[end_word_] & (~std::uint64_t{0} << (at % kWordBits)) : 0;
}

std::size_t TextFile::SkipLinesBeforeKeyword() {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  if (keyword_.empty() || rendering_ || owed_ends_ > 0) return 0;
  if (!Available() || owed_ends_ > 0 || begin_ + 1 >= end_) return 0;
  if (keyword_at_ < begin_) keyword_at_ = FindKeyword(begin_);
  // The lines that end before the keyword are passed, and before the buffer's last byte: a
  // carriage return there may pair with a line feed still unread.
  const std::size_t limit = std::min(keyword_at_, end_ - 1);
  if (limit <= begin_) return 0;
  const std::size_t passed = LineEndsBefore(limit) - LineEndsBefore(begin_);
  if (passed == 0) return 0;
  // The last of them: there is one at or after begin_. Its last byte is the line end's,
  // so the next line starts right after it.
  std::size_t word = (limit - 1) / kWordBits;
  std::uint64_t bits =
      line_ends_[word] & (~std::uint64_t{0} >> (kWordBits - 1 - (limit - 1) % kWordBits));
  while (bits == 0) bits = line_ends_[--word];
  const std::size_t last_end =
      word * kWordBits + (kWordBits - 1) - static_cast<std::size_t>(std::countl_zero(bits));
  MoveTo(last_end + 1);
  return passed;
}

std::size_t TextFile::LineEndsBefore(std::size_t pos) const {
  const std::size_t word = pos / kWordBits;
  const std::uint64_t below = (std::uint64_t{1} << (pos % kWordBits)) - 1;
  return line_counts_[word] + CountBits(line_ends_[word] & below);
}

bool TextFile::Available() {
  return begin_ < end_ || Fill();
}

bool TextFile::TakeOwedEnd() {
  if (owed_ends_ == 0) return false;
  --owed_ends_;
  return true;
}

bool TextFile::EofAtBufferEnd() {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  if (rendering_) return !RowReady();
  if (owed_ends_ > 0 || Available() || owed_ends_ > 0) return false;
  return !(StartRendering(buffer_offset_) && RowReady());
}

std::string_view TextFile::ReadLineAcrossBuffers() {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  line_has_keyword_ = false;
  if (rendering_) return ReadRow();
  line_.clear();
  if (TakeOwedEnd()) return line_;
  const bool available = Available();
  if (TakeOwedEnd()) return line_;
  if (!available) return StartRendering(buffer_offset_) ? ReadRow() : std::string_view{};
  const std::uint64_t line_start = buffer_offset_ + begin_;
  for (;;) {
    const std::size_t stop = NextLineEnd();
    if (stop < end_ && line_.empty()) return TakeLine(stop);
    // The line crosses the end of the buffer: keep what fits in line_.
    const std::size_t text_end = stop < end_ ? TextEnd(begin_, stop) : stop;
    line_.append(buffer_ + begin_, std::min(text_end - begin_, kMaxLine - line_.size()));
    if (stop < end_) {
      TakeLine(stop);
      break;
    }
    begin_ = end_;
    const bool more = Fill();
    if (TakeOwedEnd()) break;  // carried carriage returns ended it
    if (!more) {
      // The line goes on into the rendering: it is the start of its first row.
      if (StartRendering(line_start)) return ReadRow();
      break;
    }
  }
  // The word may stand across the buffers' seam: look for it in the line as kept.
  line_has_keyword_ = !keyword_.empty() && line_.find(keyword_) != std::string::npos;
  return line_;
}

bool TextFile::StartRendering(std::uint64_t line_start) {
  if (render_at_ == kNoRender) return false;
  rendering_ = true;
  raw_begin_ = render_at_;
  raw_end_ = filled_;
  render_at_ = kNoRender;
  begin_ = end_ = 0;
  end_words_ = end_word_ = 0;
  end_bits_ = 0;
  if (const void* sub = std::memchr(buffer_ + raw_begin_, kEndOfFile, raw_end_ - raw_begin_)) {
    raw_end_ = static_cast<std::size_t>(static_cast<const char*>(sub) - buffer_);
    raw_at_end_ = true;
  }
  // The buffer is read on from here; the question needs the file from its start.
  rows_.Reset(!FileHasLineFeed(), render_after_cr_);
  stream_.Reset();
  if (line_start < buffer_offset_) {
    rows_.KeepRow();
    ReadAgain(line_start, buffer_offset_);
  } else if (render_keeps_row_) {
    rows_.KeepRow();
  }
  return true;
}

void TextFile::ReadAgain(std::uint64_t from, std::uint64_t to) {
  constexpr std::size_t kChunk = 64 * 1024;
  std::vector<char> chunk(kChunk);
  while (from < to) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(to - from, kChunk));
    ssize_t n;
    do {
      n = pread(fd_, chunk.data(), want, static_cast<off_t>(from));
    } while (n < 0 && errno == EINTR);
    if (n < 0) ThrowFileError(errno, name_, FileOp::kRead);
    if (n == 0) ThrowRuntimeError(kDiskReadError, name_);  // the file shrank under us
    stream_.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)), rows_);
    from += static_cast<std::uint64_t>(n);
  }
}

bool TextFile::RawFill() {
  if (raw_at_end_) return false;
  buffer_offset_ += filled_;
  filled_ = ReadSome();
  raw_begin_ = 0;
  raw_end_ = filled_;
  if (filled_ == 0) {
    raw_at_end_ = true;
    return false;
  }
  if (const void* sub = std::memchr(buffer_, kEndOfFile, filled_)) {
    raw_end_ = static_cast<std::size_t>(static_cast<const char*>(sub) - buffer_);
    raw_at_end_ = true;
  }
  return true;
}

bool TextFile::RowReady() {
  // Decoded a piece at a time, so that the rows waiting stay few.
  constexpr std::size_t kPiece = 1024;
  while (!rows_.HasRow()) {
    if (raw_begin_ >= raw_end_ && !RawFill()) {
      if (!rows_finished_) {
        rows_finished_ = true;
        rows_.Finish();
      }
      return rows_.HasRow();
    }
    const std::size_t take = std::min(raw_end_ - raw_begin_, kPiece);
    stream_.Feed(std::string_view(buffer_ + raw_begin_, take), rows_);
    raw_begin_ += take;
  }
  return true;
}

std::string_view TextFile::ReadRow() {
  line_.clear();
  line_has_keyword_ = false;
  if (!RowReady()) return {};
  line_.assign(rows_.FrontRow());
  rows_.PopRow();
  line_has_keyword_ = !keyword_.empty() && line_.find(keyword_) != std::string::npos;
  return line_;
}

bool TextFile::FileHasLineFeed() {
  constexpr std::size_t kChunk = 64 * 1024;
  std::vector<char> chunk(kChunk);
  for (off_t at = 0;;) {
    ssize_t n;
    do {
      n = pread(fd_, chunk.data(), kChunk, at);
    } while (n < 0 && errno == EINTR);
    if (n < 0) ThrowFileError(errno, name_, FileOp::kRead);
    if (n == 0) return false;
    const auto got = static_cast<std::size_t>(n);
    const char* lf = static_cast<const char*>(std::memchr(chunk.data(), '\n', got));
    const std::size_t before = lf ? static_cast<std::size_t>(lf - chunk.data()) : got;
    if (std::memchr(chunk.data(), kEndOfFile, before)) return false;
    if (lf) return true;
    at += n;
  }
}

}  // namespace quarnel
