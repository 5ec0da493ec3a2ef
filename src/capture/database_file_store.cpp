#include "capture/database_file_store.h"

#include <span>
#include <stdexcept>

namespace quarnel {

namespace {

std::size_t RecordIndex(int sector) {
  // The parser keeps numbers within 1..4000; anything else is a fault in the program.
  if (sector < 1 || sector > kSectorCount) throw std::out_of_range("sector number out of range");
  return static_cast<std::size_t>(sector - 1);
}

}  // namespace

DatabaseFileStore::DatabaseFileStore(RecordFile& file) : file_(file) {
  std::vector<std::uint8_t> bytes(kDatabaseFileSize);
  file_.ReadAll(bytes);
  records_.reserve(kSectorCount);
  for (std::size_t at = 0; at < bytes.size(); at += kSectorRecordSize)
    records_.push_back(DecodeSectorRecord(
        std::span<const std::uint8_t, kSectorRecordSize>(bytes.data() + at, kSectorRecordSize)));
}

SectorRecord DatabaseFileStore::ReadSector(int sector) {
  return records_[RecordIndex(sector)];
}

void DatabaseFileStore::WriteSector(int sector, const SectorRecord& record) {
  const std::size_t index = RecordIndex(sector);
  file_.Write(static_cast<long>(index), EncodeSectorRecord(record));
  records_[index] = record;
}

}  // namespace quarnel
