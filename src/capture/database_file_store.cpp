#include "capture/database_file_store.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace quarnel {

void DatabaseFileStore::ThrowOutOfRange() {
  throw std::out_of_range("sector number out of range");
}

DatabaseFileStore::DatabaseFileStore(RecordFile& file) : file_(file), bytes_(kDatabaseFileSize) {
  file_.ReadAll(bytes_);
  records_.reserve(kSectorCount);
  complete_.reserve(kSectorCount);
  canonical_.reserve(kSectorCount);
  for (std::size_t at = 0; at < bytes_.size(); at += kSectorRecordSize) {
    const std::span<const std::uint8_t, kSectorRecordSize> bytes(bytes_.data() + at,
                                                                 kSectorRecordSize);
    records_.push_back(DecodeSectorRecord(bytes));
    complete_.push_back(records_.back().AllInfo != 0);
    const SectorBytes again = EncodeSectorRecord(records_.back());
    canonical_.push_back(std::equal(again.begin(), again.end(), bytes.begin()));
  }
  SetSignalExitWork(&signal_work_);
}

DatabaseFileStore::~DatabaseFileStore() {
  ClearSignalExitWork(&signal_work_);
}

void DatabaseFileStore::WriteSector(int sector, const SectorRecord& record) {
  const std::size_t index = RecordIndex(sector);
  // Most often the record comes back as it was read: no bytes to compare then.
  if (canonical_[index] && record == records_[index]) return;
  records_[index] = record;
  complete_[index] = record.AllInfo != 0;
  canonical_[index] = 1;
  const SectorBytes encoded = EncodeSectorRecord(record);
  std::uint8_t* at = bytes_.data() + index * kSectorRecordSize;
  if (std::memcmp(at, encoded.data(), encoded.size()) == 0) return;
  // A signal may come in the middle of the copy: it then writes every record but this one.
  changing_ = static_cast<std::sig_atomic_t>(index + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(at, encoded.data(), encoded.size());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  changing_ = 0;
  unsaved_ = 1;
  std::uint64_t& word = marks_[index / kWordBits];
  const std::uint64_t bit = std::uint64_t{1} << (index % kWordBits);
  if ((word & bit) == 0) {
    word |= bit;
    ++marked_count_;
  }
}

void DatabaseFileStore::Flush() {
  if (marked_count_ == 0 || failed_) return;
  struct Run {
    std::size_t first, end;
  };
  std::array<Run, kMostCalls> runs{};
  std::size_t count = 0;
  bool whole = false;
  for (std::size_t w = 0; w < kMarkWords && !whole; ++w) {
    for (std::uint64_t bits = marks_[w]; bits != 0; bits &= bits - 1) {
      const std::size_t index = w * kWordBits + static_cast<std::size_t>(std::countr_zero(bits));
      if (count > 0 && index - runs[count - 1].end <= kJoinGap) {
        runs[count - 1].end = index + 1;
      } else if (count == kMostCalls) {
        whole = true;
        break;
      } else {
        runs[count++] = {index, index + 1};
      }
    }
  }
  if (whole) {
    runs[0] = {0, static_cast<std::size_t>(kSectorCount)};
    count = 1;
  }
  for (std::size_t i = 0; i < count; ++i) WriteRun(runs[i].first, runs[i].end);
  marks_.fill(0);
  marked_count_ = 0;
  unsaved_ = 0;
}

void DatabaseFileStore::WriteRun(std::size_t first, std::size_t end) {
  const std::span<const std::uint8_t> bytes(bytes_.data() + first * kSectorRecordSize,
                                            (end - first) * kSectorRecordSize);
  try {
    if (before_write_) before_write_(static_cast<long>(first), bytes);
    ++write_calls_;
    file_.WriteRecords(static_cast<long>(first), bytes);
  } catch (...) {
    // Nothing is retried: not by a later flush, not by a signal on the way to the report.
    failed_ = 1;
    throw;
  }
}

void DatabaseFileStore::WriteForSignal(void* context) noexcept {
  const auto& store = *static_cast<const DatabaseFileStore*>(context);
  if (store.failed_ || !store.unsaved_) return;
  // The unchanged records go along: the file holds them as they are here.
  const std::span<const std::uint8_t> bytes(store.bytes_);
  const auto changing = static_cast<std::size_t>(store.changing_);
  if (changing == 0) {
    store.file_.WriteRecordsQuietly(0, bytes);
    return;
  }
  store.file_.WriteRecordsQuietly(0, bytes.first((changing - 1) * kSectorRecordSize));
  store.file_.WriteRecordsQuietly(static_cast<long>(changing),
                                  bytes.subspan(changing * kSectorRecordSize));
}

}  // namespace quarnel
