// Files of fixed-size records: opened for reading and writing and accessed one whole
// record at a time by record number (pread/pwrite). Every call is checked; a failure
// throws RuntimeError. A short read (past the end of the file) is error 100.
//
// Several programs may work in one directory: an open file takes advisory locks (flock),
// and tells whether its name still leads to it. New files are created whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Record files are made whole, never grown in place: CreateFileWhole.
#include "platform/whole_file.h"

namespace quarnel {

// Shared locks for readers, an exclusive one for a writer.
enum class LockKind { Shared, Exclusive };

// What the name a file was opened under leads to now.
enum class NameState {
  Same,     // the open file
  Missing,  // nothing: the file was deleted or renamed away
  Other,    // another file (one moved into its place)
};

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
  // Reads whole records from `first` on with one call; the position is left after the last.
  // A file that ends before them is error 100.
  void ReadRecords(long first, std::span<std::uint8_t> out);
  // Access at the current position, which then advances by one record.
  void ReadNext(std::span<std::uint8_t> out);
  void WriteNext(std::span<const std::uint8_t> data);
  void Seek(long record);
  long Position() const { return position_; }
  // Whole records in the file now.
  long RecordCount() const;
  // Reads `count` records from record 0 in one call (a short file is error 100).
  void ReadAll(std::span<std::uint8_t> out);

  // The open file's advisory lock, never waiting: false while another open of the file
  // (another program) holds a lock that conflicts. Asking again changes the kind. The lock
  // goes with Unlock, Close, or the end of the process, however it ends.
  bool TryLock(LockKind kind);
  void Unlock() noexcept;

  NameState CheckName() const;
  // When no file has the name any more, writes what the open file holds back under it,
  // whole, and goes on with that file at the same position: true then. A name that leads
  // to the open file or to another one is left alone.
  bool RestoreName();

 private:
  std::size_t record_size_;
  int fd_ = -1;
  long position_ = 0;
  std::string name_;
};

// True when name is not empty and a file of that name can be opened for reading and
// writing; the file is closed again at once.
bool FileExists(const std::string& name);

}  // namespace quarnel
