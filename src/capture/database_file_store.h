// The current database file as the capture parser reads and writes it: the whole file is
// read once when a run starts and kept decoded, sectors are then read from that copy, and
// every change goes to the file at once as one positioned write of that record, so that
// what was written stays written when a later step of the run fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/capture_parser.h"
#include "platform/record_file.h"

namespace quarnel {

// Final, so that the parser's calls for every sector line are direct and inline.
class DatabaseFileStore final : public SectorStore {
 public:
  // Reads the 4000 records of the open file; a shorter file is a run-time error.
  explicit DatabaseFileStore(RecordFile& file);

  SectorRecord ReadSector(int sector) override { return records_[RecordIndex(sector)]; }
  void WriteSector(int sector, const SectorRecord& record) override;
  bool IsComplete(int sector) const { return complete_[RecordIndex(sector)] != 0; }

 private:
  // The parser keeps numbers within 1..4000; anything else is a fault in the program.
  static std::size_t RecordIndex(int sector) {
    if (sector < 1 || sector > kSectorCount) ThrowOutOfRange();
    return static_cast<std::size_t>(sector - 1);
  }
  [[noreturn]] static void ThrowOutOfRange();

  RecordFile& file_;
  std::vector<SectorRecord> records_;  // sector n at n - 1
  // AllInfo of each record apart, small enough to stay in the cache beside the log.
  std::vector<std::uint8_t> complete_;
};

}  // namespace quarnel
