#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/runtime_error.h"

namespace quarnel {

namespace {

constexpr char kEndOfFile = 26;

std::size_t FindByte(const std::vector<char>& buffer, std::size_t from, std::size_t end,
                     char byte) {
  const void* found = std::memchr(buffer.data() + from, byte, end - from);
  return found == nullptr
             ? end
             : static_cast<std::size_t>(static_cast<const char*>(found) - buffer.data());
}

}  // namespace

TextFile::TextFile() : TextFile(kDefaultBufferSize) {}

TextFile::TextFile(std::size_t buffer_size) : buffer_(std::max<std::size_t>(buffer_size, 1)) {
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
  next_cr_ = next_lf_ = 0;
  at_end_ = false;
  pending_lf_ = false;
  line_.clear();
}

void TextFile::Rewind() {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  Reset();
  if (lseek(fd_, 0, SEEK_SET) < 0) ThrowFileError(errno, name_, FileOp::kRead);
}

bool TextFile::Fill() {
  if (at_end_) return false;
  begin_ = end_ = 0;
  ssize_t n;
  do {
    n = read(fd_, buffer_.data(), buffer_.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) ThrowFileError(errno, name_, FileOp::kRead);
  end_ = FindByte(buffer_, 0, static_cast<std::size_t>(n), kEndOfFile);
  if (n == 0 || end_ < static_cast<std::size_t>(n)) at_end_ = true;
  next_cr_ = FindByte(buffer_, 0, end_, '\r');
  next_lf_ = FindByte(buffer_, 0, end_, '\n');
  return end_ > 0;
}

bool TextFile::Available() {
  return begin_ < end_ || Fill();
}

void TextFile::SkipPendingLf() {
  if (!pending_lf_) return;
  pending_lf_ = false;
  if (Available() && buffer_[begin_] == '\n') ++begin_;
}

std::size_t TextFile::FindLineEnd() {
  if (next_cr_ < begin_) next_cr_ = FindByte(buffer_, begin_, end_, '\r');
  if (next_lf_ < begin_) next_lf_ = FindByte(buffer_, begin_, end_, '\n');
  return std::min(next_cr_, next_lf_);
}

bool TextFile::Eof() {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  SkipPendingLf();
  return !Available();
}

std::string_view TextFile::ReadLine() {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  SkipPendingLf();
  line_.clear();
  if (!Available()) return {};
  for (;;) {
    const std::size_t stop = FindLineEnd();
    const std::size_t length = stop - begin_;
    const std::size_t start = begin_;
    if (stop < end_) {
      pending_lf_ = buffer_[stop] == '\r';
      begin_ = stop + 1;
      if (line_.empty()) {
        return std::string_view(buffer_.data() + start, std::min(length, kMaxLine));
      }
    }
    // The line crosses the end of the buffer: keep what fits in line_.
    line_.append(buffer_.data() + start, std::min(length, kMaxLine - line_.size()));
    if (stop < end_) return line_;
    begin_ = end_;
    if (!Fill()) return line_;
  }
}

}  // namespace quarnel
