// The current database file as the capture analysis reads and writes it. The whole file
// is read once when a run starts and kept, byte for byte and decoded; sectors are read from
// that copy. A display that leaves a record's 32 bytes as they were writes nothing; a
// changed record is kept and marked, encoded at the next Flush (once, however often it
// changed since the last) and written with the others: a run of neighbouring records with
// one call, the whole file with one call when the changes are spread wide. The analysis flushes at
// every frame it presents, before its totals and before an error report, so a run cut short loses
// at most what changed since the last frame, and the file always holds records as the run made
// them. While a store lives, a signal that ends the program writes the marked records first
// (SignalExitWork).
#pragma once

#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "capture/capture_parser.h"
#include "platform/record_file.h"
#include "platform/signal_exit.h"

namespace quarnel {

// A SectorStorage (capture_parser.h) with nothing virtual, so that the parser's calls for
// every sector line are direct and inline.
class DatabaseFileStore {
 public:
  // Records apart by at most this many unchanged ones go in one call: writing a page of
  // records again costs less than another call.
  static constexpr std::size_t kJoinGap = 128;
  // More calls than this in one flush, and the whole file goes in one call instead.
  static constexpr std::size_t kMostCalls = 8;

  // Reads the 4000 records of the open file; a shorter file is a run-time error.
  explicit DatabaseFileStore(RecordFile& file);
  // Writes nothing: the owner flushes.
  ~DatabaseFileStore();
  DatabaseFileStore(const DatabaseFileStore&) = delete;
  DatabaseFileStore& operator=(const DatabaseFileStore&) = delete;

  SectorRecord ReadSector(int sector) { return records_[RecordIndex(sector)]; }
  // Keeps the record; marks it for the next flush when it may encode to other bytes.
  void WriteSector(int sector, const SectorRecord& record);
  bool IsComplete(int sector) const { return complete_[RecordIndex(sector)] != 0; }

  // Writes the marked records. A failed write is a run-time error; what was written before
  // it stays written, and the store writes nothing more (no flush, no signal work).
  void Flush();
  // True when a record was changed since the last flush.
  bool HasUnsavedChanges() const { return unsaved_ != 0; }

  // The write calls made so far.
  std::size_t WriteCalls() const { return write_calls_; }
  // Called before each write call with its first record and its bytes; tests cut a run
  // short there.
  using BeforeWrite = std::function<void(long first, std::span<const std::uint8_t> bytes)>;
  void SetBeforeWrite(BeforeWrite hook) { before_write_ = std::move(hook); }

 private:
  // The parser keeps numbers within 1..4000; anything else is a fault in the program.
  static std::size_t RecordIndex(int sector) {
    if (sector < 1 || sector > kSectorCount) ThrowOutOfRange();
    return static_cast<std::size_t>(sector - 1);
  }
  [[noreturn]] static void ThrowOutOfRange();
  static void WriteForSignal(void* store) noexcept;
  // Encodes the changed records into bytes_, but for the one numbered skip - 1 (none when
  // skip is 0); sets in `changed` the bits of those whose bytes changed, when given.
  void EncodeChanged(std::size_t skip, std::uint64_t* changed) noexcept;
  void WriteRun(std::size_t first, std::size_t end);  // records first..end - 1

  static constexpr std::size_t kWordBits = 64;
  static constexpr std::size_t kMarkWords = (kSectorCount + kWordBits - 1) / kWordBits;

  RecordFile& file_;
  std::vector<std::uint8_t> bytes_;    // the file as the run has made it
  std::vector<SectorRecord> records_;  // sector n at n - 1
  // AllInfo of each record apart, small enough to stay in the cache beside the log.
  std::vector<std::uint8_t> complete_;
  // 1 where the bytes are what the record encodes to (a file can hold other bytes that
  // decode to the same record): an equal record then writes nothing.
  std::vector<std::uint8_t> canonical_;
  // Records changed since the last flush, their bytes not yet encoded: a record of a dense
  // log changes many times between two frames.
  std::array<std::uint64_t, kMarkWords> changed_{};
  std::size_t write_calls_ = 0;
  BeforeWrite before_write_;
  // What a signal handler may look at: whether a write failed, whether anything is
  // unsaved, and the record being copied, decoded or as bytes (its number + 1, or 0), which
  // the handler leaves as the file holds it rather than write it half copied.
  volatile std::sig_atomic_t failed_ = 0;
  volatile std::sig_atomic_t unsaved_ = 0;
  volatile std::sig_atomic_t changing_ = 0;
  SignalExitWork signal_work_{&DatabaseFileStore::WriteForSignal, this};
};

}  // namespace quarnel
