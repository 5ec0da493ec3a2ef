#include "capture/database_file_store.h"

#include <span>
#include <stdexcept>

namespace quarnel {

void DatabaseFileStore::ThrowOutOfRange() {
  throw std::out_of_range("sector number out of range");
}

DatabaseFileStore::DatabaseFileStore(RecordFile& file) : file_(file) {
  std::vector<std::uint8_t> bytes(kDatabaseFileSize);
  file_.ReadAll(bytes);
  records_.reserve(kSectorCount);
  complete_.reserve(kSectorCount);
  for (std::size_t at = 0; at < bytes.size(); at += kSectorRecordSize) {
    records_.push_back(DecodeSectorRecord(
        std::span<const std::uint8_t, kSectorRecordSize>(bytes.data() + at, kSectorRecordSize)));
    complete_.push_back(records_.back().AllInfo != 0);
  }
}

void DatabaseFileStore::WriteSector(int sector, const SectorRecord& record) {
  const std::size_t index = RecordIndex(sector);
  file_.Write(static_cast<long>(index), EncodeSectorRecord(record));
  records_[index] = record;
  complete_[index] = record.AllInfo != 0;
}

}  // namespace quarnel
