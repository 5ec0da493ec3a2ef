#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/descriptor.h"
#include "platform/runtime_error.h"
#include "platform/whole_file.h"

namespace quarnel {

namespace {

// Reads exactly bytes.size() bytes at offset; false when the file ends first.
bool ReadFully(int fd, std::span<std::uint8_t> bytes, off_t offset, const std::string& name) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        pread(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, name, FileOp::kRead);
    }
    if (n == 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void WriteFully(int fd, std::span<const std::uint8_t> bytes, off_t offset,
                const std::string& name) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, name, FileOp::kWrite);
    }
    if (n == 0) ThrowRuntimeError(kDiskWriteError, name);
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

RecordFile::~RecordFile() {
  if (fd_ >= 0) close(fd_);
}

void RecordFile::Open(const std::string& name) {
  if (IsOpen()) Close();
  name_ = name;
  position_ = 0;
  const int fd = open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) ThrowFileError(errno, name, FileOp::kRead);
  fd_ = fd;
}

void RecordFile::Create(const std::string& name) {
  if (IsOpen()) Close();
  name_ = name;
  position_ = 0;
  const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) ThrowFileError(errno, name, FileOp::kWrite);
  fd_ = fd;
}

void RecordFile::Close() {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  const int fd = fd_;
  fd_ = -1;
  if (const int error = CloseChecked(fd); error != 0) ThrowFileError(error, name_, FileOp::kWrite);
}

namespace {

// The byte offset of a record; records that cannot lie in a file at all fail as the
// operation's own error.
off_t RecordOffset(long record, std::size_t record_size, int failure, const std::string& name) {
  const auto max_record =
      static_cast<long long>(std::numeric_limits<off_t>::max() / static_cast<off_t>(record_size));
  if (record < 0 || record > max_record) ThrowRuntimeError(failure, name);
  return static_cast<off_t>(record) * static_cast<off_t>(record_size);
}

void RequireRecordSize(std::size_t have, std::size_t record_size) {
  if (have != record_size) throw std::invalid_argument("RecordFile: buffer is not one record");
}

}  // namespace

void RecordFile::Read(long record, std::span<std::uint8_t> out) {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  RequireRecordSize(out.size(), record_size_);
  const off_t offset = RecordOffset(record, record_size_, kDiskReadError, name_);
  if (!ReadFully(fd_, out, offset, name_)) ThrowRuntimeError(kDiskReadError, name_);
  position_ = record + 1;
}

void RecordFile::ReadRecords(long first, std::span<std::uint8_t> out) {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  if (out.size() % record_size_ != 0)
    throw std::invalid_argument("RecordFile::ReadRecords: buffer is not whole records");
  const off_t offset = RecordOffset(first, record_size_, kDiskReadError, name_);
  if (!ReadFully(fd_, out, offset, name_)) ThrowRuntimeError(kDiskReadError, name_);
  position_ = first + static_cast<long>(out.size() / record_size_);
}

void RecordFile::Write(long record, std::span<const std::uint8_t> data) {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  RequireRecordSize(data.size(), record_size_);
  const off_t offset = RecordOffset(record, record_size_, kDiskWriteError, name_);
  WriteFully(fd_, data, offset, name_);
  position_ = record + 1;
}

void RecordFile::WriteRecords(long first, std::span<const std::uint8_t> data) {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  if (data.size() % record_size_ != 0)
    throw std::invalid_argument("RecordFile::WriteRecords: buffer is not whole records");
  const off_t offset = RecordOffset(first, record_size_, kDiskWriteError, name_);
  WriteFully(fd_, data, offset, name_);
  position_ = first + static_cast<long>(data.size() / record_size_);
}

bool RecordFile::WriteRecordsQuietly(long first,
                                     std::span<const std::uint8_t> data) const noexcept {
  if (fd_ < 0 || first < 0 || data.size() % record_size_ != 0) return false;
  if (first > std::numeric_limits<off_t>::max() / static_cast<off_t>(record_size_)) return false;
  const off_t offset = static_cast<off_t>(first) * static_cast<off_t>(record_size_);
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n =
        pwrite(fd_, data.data() + done, data.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void RecordFile::ReadNext(std::span<std::uint8_t> out) {
  Read(position_, out);
}

void RecordFile::WriteNext(std::span<const std::uint8_t> data) {
  Write(position_, data);
}

void RecordFile::Seek(long record) {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  position_ = record;
}

long RecordFile::RecordCount() const {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  struct stat st {};
  if (fstat(fd_, &st) != 0) ThrowFileError(errno, name_, FileOp::kRead);
  return static_cast<long>(st.st_size / static_cast<off_t>(record_size_));
}

void RecordFile::ReadAll(std::span<std::uint8_t> out) {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  if (out.size() % record_size_ != 0) {
    throw std::invalid_argument("RecordFile::ReadAll: buffer is not whole records");
  }
  if (!ReadFully(fd_, out, 0, name_)) ThrowRuntimeError(kDiskReadError, name_);
  position_ = static_cast<long>(out.size() / record_size_);
}

bool FileExists(const std::string& name) {
  if (name.empty()) return false;
  // O_NONBLOCK and O_NOCTTY so that a FIFO or a terminal device never hangs the test.
  const int fd = open(name.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool RecordFile::TryLock(LockKind kind) {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  const int operation = (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  for (;;) {
    if (flock(fd_, operation) == 0) return true;
    if (errno == EWOULDBLOCK) return false;
    if (errno != EINTR) ThrowFileError(errno, name_, FileOp::kRead);
  }
}

void RecordFile::Unlock() noexcept {
  if (fd_ >= 0) flock(fd_, LOCK_UN);
}

NameState RecordFile::CheckName() const {
  if (!IsOpen()) ThrowRuntimeError(kFileNotOpen, name_);
  struct stat open_file {};
  if (fstat(fd_, &open_file) != 0) ThrowFileError(errno, name_, FileOp::kRead);
  struct stat named {};
  if (stat(name_.c_str(), &named) != 0)
    return errno == ENOENT ? NameState::Missing : NameState::Other;
  const bool same = named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino;
  return same && open_file.st_nlink > 0 ? NameState::Same : NameState::Other;
}

bool RecordFile::RestoreName() {
  if (CheckName() != NameState::Missing) return false;
  struct stat st {};
  if (fstat(fd_, &st) != 0) ThrowFileError(errno, name_, FileOp::kRead);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  if (!ReadFully(fd_, bytes, 0, name_)) ThrowRuntimeError(kDiskReadError, name_);
  if (!CreateFileWhole(name_, bytes)) return false;  // another file took the name meanwhile
  const long position = position_;
  Open(name_);
  position_ = position;
  return true;
}

}  // namespace quarnel
