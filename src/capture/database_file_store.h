// The current database file as the capture parser reads and writes it: the whole file is
// read once when a run starts and kept decoded, sectors are then read from that copy, and
// every change goes to the file at once as one positioned write of that record, so that
// what was written stays written when a later step of the run fails.
#pragma once

#include <vector>

#include "capture/capture_parser.h"
#include "platform/record_file.h"

namespace quarnel {

class DatabaseFileStore : public SectorStore {
 public:
  // Reads the 4000 records of the open file; a shorter file is a run-time error.
  explicit DatabaseFileStore(RecordFile& file);

  SectorRecord ReadSector(int sector) override;
  void WriteSector(int sector, const SectorRecord& record) override;

 private:
  RecordFile& file_;
  std::vector<SectorRecord> records_;  // sector n at n - 1
};

}  // namespace quarnel
