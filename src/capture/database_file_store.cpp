#include "capture/database_file_store.h"

#include <algorithm>
#include <span>
#include <stdexcept>

namespace quarnel {

namespace {

std::size_t RecordOffset(int sector) {
  // The parser keeps numbers within 1..4000; anything else is a fault in the program.
  if (sector < 1 || sector > kSectorCount) throw std::out_of_range("sector number out of range");
  return static_cast<std::size_t>(sector - 1) * kSectorRecordSize;
}

}  // namespace

DatabaseFileStore::DatabaseFileStore(RecordFile& file) : file_(file), copy_(kDatabaseFileSize) {
  file_.ReadAll(copy_);
}

SectorRecord DatabaseFileStore::ReadSector(int sector) {
  return DecodeSectorRecord(
      std::span<const std::uint8_t, kSectorRecordSize>(copy_.data() + RecordOffset(sector),
                                                       kSectorRecordSize));
}

void DatabaseFileStore::WriteSector(int sector, const SectorRecord& record) {
  const std::size_t offset = RecordOffset(sector);
  const SectorBytes bytes = EncodeSectorRecord(record);
  file_.Write(sector - 1, bytes);
  std::copy(bytes.begin(), bytes.end(), copy_.begin() + static_cast<long>(offset));
}

}  // namespace quarnel
