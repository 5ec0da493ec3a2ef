#include "capture/database_file_store.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace quarnel {

namespace {

// Records are equal exactly when their bytes are: no padding, and the name's characters past
// its length always spaces. So one comparison of 32 bytes stands for the fields' one by one.
static_assert(std::has_unique_object_representations_v<SectorRecord>);
bool SameRecord(const SectorRecord& a, const SectorRecord& b) {
  return std::memcmp(&a, &b, sizeof(SectorRecord)) == 0;
}

}  // namespace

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
  if (canonical_[index] && SameRecord(record, records_[index])) return;
  // A signal may come in the middle of the copy: it then writes every record but this one.
  changing_ = static_cast<std::sig_atomic_t>(index + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  records_[index] = record;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  changing_ = 0;
  complete_[index] = record.AllInfo != 0;
  canonical_[index] = 1;
  changed_[index / kWordBits] |= std::uint64_t{1} << (index % kWordBits);
  unsaved_ = 1;
}

void DatabaseFileStore::EncodeChanged(std::size_t skip, std::uint64_t* changed) noexcept {
  for (std::size_t w = 0; w < kMarkWords; ++w) {
    for (std::uint64_t bits = changed_[w]; bits != 0; bits &= bits - 1) {
      const std::size_t index = w * kWordBits + static_cast<std::size_t>(std::countr_zero(bits));
      if (index + 1 == skip) continue;
      const SectorBytes encoded = EncodeSectorRecord(records_[index]);
      std::uint8_t* at = bytes_.data() + index * kSectorRecordSize;
      if (std::memcmp(at, encoded.data(), encoded.size()) == 0) continue;
      changing_ = static_cast<std::sig_atomic_t>(index + 1);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      std::memcpy(at, encoded.data(), encoded.size());
      std::atomic_signal_fence(std::memory_order_seq_cst);
      changing_ = static_cast<std::sig_atomic_t>(skip);
      if (changed != nullptr) changed[w] |= std::uint64_t{1} << (index % kWordBits);
    }
  }
}

void DatabaseFileStore::Flush() {
  if (!unsaved_ || failed_) return;
  std::array<std::uint64_t, kMarkWords> marks{};
  EncodeChanged(0, marks.data());
  // Until the records are written, a signal finds them still marked and writes them.
  struct Run {
    std::size_t first, end;
  };
  std::array<Run, kMostCalls> runs{};
  std::size_t count = 0;
  bool whole = false;
  for (std::size_t w = 0; w < kMarkWords && !whole; ++w) {
    for (std::uint64_t bits = marks[w]; bits != 0; bits &= bits - 1) {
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
  changed_.fill(0);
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
  auto& store = *static_cast<DatabaseFileStore*>(context);
  if (store.failed_ || !store.unsaved_) return;
  const auto changing = static_cast<std::size_t>(store.changing_);
  // The program ends after this: the changed records are encoded here, the one the program
  // was copying left out. Encoding is plain arithmetic on the records, no allocation.
  store.EncodeChanged(changing, nullptr);
  // The unchanged records go along: the file holds them as they are here.
  const std::span<const std::uint8_t> bytes(store.bytes_);
  if (changing == 0) {
    store.file_.WriteRecordsQuietly(0, bytes);
    return;
  }
  store.file_.WriteRecordsQuietly(0, bytes.first((changing - 1) * kSectorRecordSize));
  store.file_.WriteRecordsQuietly(static_cast<long>(changing),
                                  bytes.subspan(changing * kSectorRecordSize));
}

}  // namespace quarnel
