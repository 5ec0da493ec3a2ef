// Files of fixed-size records: opened for reading and writing and accessed one whole
// record at a time by record number (pread/pwrite). Every call is checked; a failure
// throws RuntimeError. A short read (past the end of the file) is error 100.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quarnel {

class RecordFile {
 public:
  explicit RecordFile(std::size_t record_size) : record_size_(record_size) {}
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens an existing file for reading and writing, positioned at record 0.
  void Open(const std::string& name);
  // Creates the file with no records (replacing any file of that name), open for
  // reading and writing, positioned at record 0.
  void Create(const std::string& name);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }
  std::size_t record_size() const { return record_size_; }

  // Positioned access; the position is left after the record.
  void Read(long record, std::span<std::uint8_t> out);
  void Write(long record, std::span<const std::uint8_t> data);
  // Writes whole records from `first` on with one call (more only when the system writes
  // less than asked); the position is left after the last.
  void WriteRecords(long first, std::span<const std::uint8_t> data);
  // The same for a signal handler: async-signal-safe, nothing thrown, the position left as
  // it is; false when the file is not open or the write failed.
  bool WriteRecordsQuietly(long first, std::span<const std::uint8_t> data) const noexcept;
  // Access at the current position, which then advances by one record.
  void ReadNext(std::span<std::uint8_t> out);
  void WriteNext(std::span<const std::uint8_t> data);
  void Seek(long record);
  long Position() const { return position_; }
  // Whole records in the file now.
  long RecordCount() const;
  // Reads `count` records from record 0 in one call (a short file is error 100).
  void ReadAll(std::span<std::uint8_t> out);

 private:
  std::size_t record_size_;
  int fd_ = -1;
  long position_ = 0;
  std::string name_;
};

// True when name is not empty and a file of that name can be opened for reading and
// writing; the file is closed again at once.
bool FileExists(const std::string& name);

// Writes bytes to a temporary file beside `name` and renames it into place, so that a
// creation cut short never leaves a short file under `name`.
void WriteFileAtomically(const std::string& name, std::span<const std::uint8_t> bytes);

}  // namespace quarnel
