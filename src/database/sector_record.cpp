#include "database/sector_record.h"

#include "platform/fixed_string.h"
#include "platform/text.h"

namespace quarnel {

namespace {

constexpr std::size_t kPortClassAt = 0;
constexpr std::size_t kPortNameAt = 1;
constexpr std::size_t kAllInfoAt = 17;
constexpr std::size_t kWarpsAt = 18;

}  // namespace

SectorBytes EncodeSectorRecord(const SectorRecord& record) {
  SectorBytes bytes{};
  std::span<std::uint8_t> out(bytes);
  out[kPortClassAt] = record.PortClass;
  WriteFixedString(out.subspan(kPortNameAt, kPortNameCapacity + 1), kPortNameCapacity,
                   record.PortName);
  out[kAllInfoAt] = record.AllInfo;
  for (std::size_t k = 0; k < record.Warps.size(); ++k)
    WriteInt16(out, kWarpsAt + 2 * k, record.Warps[k]);
  return bytes;
}

SectorRecord DecodeSectorRecord(std::span<const std::uint8_t, kSectorRecordSize> bytes) {
  std::span<const std::uint8_t> in(bytes);
  SectorRecord record;
  record.PortClass = in[kPortClassAt];
  record.PortName =
      ReadFixedString(in.subspan(kPortNameAt, kPortNameCapacity + 1), kPortNameCapacity);
  record.AllInfo = in[kAllInfoAt];
  for (std::size_t k = 0; k < record.Warps.size(); ++k)
    record.Warps[k] = ReadInt16(in, kWarpsAt + 2 * k);
  return record;
}

SectorRecord BlankSectorRecord() {
  return SectorRecord{};
}

bool IsComplete(const SectorRecord& r) {
  return r.AllInfo != 0;
}

bool IsSeen(const SectorRecord& r) {
  return !IsComplete(r) && HasPortName(r);
}

bool HasPortName(const SectorRecord& r) {
  return !TrimTrailing(r.PortName).empty();
}

}  // namespace quarnel
