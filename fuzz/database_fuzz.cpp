// Random bytes read as a catalogue slot and as sector records: decoding, encoding and
// counting must stay inside the bytes and the counters, and a decoded record or slot must
// come back unchanged through its stored form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "database/database_stats.h"
#include "database/map_ref_entry.h"
#include "database/sector_record.h"
#include "platform/runtime_error.h"

using namespace quarnel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);

  if (size >= kMapRefEntrySize) {
    const MapRefEntry entry = DecodeMapRefEntry(input.first<kMapRefEntrySize>());
    if (entry.FileName.size() > kFileNameCapacity) std::abort();
    if (entry.Description.size() > kDescriptionCapacity) std::abort();
    const MapRefBytes stored = EncodeMapRefEntry(entry);
    if (!(DecodeMapRefEntry(stored) == entry)) std::abort();
    // A name that would leave the current directory, or be cut short, is refused.
    const bool unsafe =
        entry.FileName.find_first_of(std::string_view("/\0", 2)) != std::string::npos;
    try {
      (void)DatabaseFileName(entry);
      if (unsafe) std::abort();
    } catch (const RuntimeError&) {
      if (!unsafe) std::abort();
    }
  }

  DatabaseStats stats;
  int records = 0;
  for (std::size_t at = 0; at + kSectorRecordSize <= size; at += kSectorRecordSize) {
    const SectorRecord record = DecodeSectorRecord(input.subspan(at).first<kSectorRecordSize>());
    if (record.PortName.size() > kPortNameCapacity) std::abort();
    const SectorBytes stored = EncodeSectorRecord(record);
    if (!(DecodeSectorRecord(stored) == record)) std::abort();
    CountRecord(stats, record);
    ++records;
  }
  // Each record counts once as complete or seen at most, and a port only when complete.
  if (stats.SectorsWithAllInfo + stats.SectorsWithNotAllInfo > records) std::abort();
  if (stats.PortsTotal > stats.SectorsWithAllInfo) std::abort();
  const int ports =
      stats.PortsOfClass[0] + stats.PortsOfClass[1] + stats.PortsOfClass[2] + stats.PortsOfClass[3];
  if (ports != stats.PortsTotal) std::abort();
  return 0;
}
