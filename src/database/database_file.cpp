#include "database/database_file.h"

#include <cstdint>
#include <span>

#include "platform/runtime_error.h"

namespace quarnel {

namespace {

void BeforeRecord(int i, const BlockProgress& block) {
  if (i % kRecordsPerBlock == 0 && block) block();
}

}  // namespace

bool WriteBlankDatabase(const std::string& name, const BlockProgress& block) {
  std::vector<std::uint8_t> file;
  file.reserve(kDatabaseFileSize);
  const SectorBytes blank = EncodeSectorRecord(BlankSectorRecord());
  for (int i = 1; i <= kSectorCount; ++i) {
    BeforeRecord(i, block);
    file.insert(file.end(), blank.begin(), blank.end());
  }
  return CreateFileWhole(name, file);
}

void CompileStatsFrom(RecordFile& file, DatabaseStats& stats, const BlockProgress& block) {
  SectorBytes bytes{};
  for (int i = 1; i <= kSectorCount; ++i) {
    BeforeRecord(i, block);
    file.ReadNext(bytes);
    CountRecord(stats, DecodeSectorRecord(bytes));
  }
}

std::vector<SectorRecord> ReadAllSectors(RecordFile& file) {
  std::vector<std::uint8_t> bytes(kDatabaseFileSize);
  file.ReadAll(bytes);
  std::vector<SectorRecord> records;
  records.reserve(kSectorCount);
  for (std::size_t at = 0; at < bytes.size(); at += kSectorRecordSize)
    records.push_back(DecodeSectorRecord(
        std::span<const std::uint8_t, kSectorRecordSize>(bytes.data() + at, kSectorRecordSize)));
  return records;
}

void RequireWholeDatabase(const RecordFile& file) {
  if (file.RecordCount() < kSectorCount) ThrowRuntimeError(kDiskReadError, file.name());
}

}  // namespace quarnel
