#include "database/sector_record.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <tuple>

namespace quarnel {

namespace {

constexpr std::size_t kPortClassAt = 0;
constexpr std::size_t kPortNameAt = 1;  // the length byte, then the characters
constexpr std::size_t kAllInfoAt = 17;
constexpr std::size_t kWarpsAt = 18;
static_assert(kPortNameAt + 1 + kPortNameCapacity == kAllInfoAt);
static_assert(kWarpsAt + 2 * std::tuple_size_v<decltype(SectorRecord::Warps)> == kSectorRecordSize);

}  // namespace

// Every offset is a constant within the 32 bytes: no checks, and the compiler merges the
// byte stores of the warps into wide ones.
SectorBytes EncodeSectorRecord(const SectorRecord& record) {
  SectorBytes bytes;
  bytes[kPortClassAt] = record.PortClass;
  bytes[kPortNameAt] = static_cast<std::uint8_t>(record.PortName.size());
  std::memcpy(bytes.data() + kPortNameAt + 1, record.PortName.data(), kPortNameCapacity);
  bytes[kAllInfoAt] = record.AllInfo;
  for (std::size_t k = 0; k < record.Warps.size(); ++k) {
    const auto bits = static_cast<std::uint16_t>(record.Warps[k]);
    bytes[kWarpsAt + 2 * k] = static_cast<std::uint8_t>(bits & 0xFF);
    bytes[kWarpsAt + 2 * k + 1] = static_cast<std::uint8_t>(bits >> 8);
  }
  return bytes;
}

SectorRecord DecodeSectorRecord(std::span<const std::uint8_t, kSectorRecordSize> bytes) {
  SectorRecord record;
  record.PortClass = bytes[kPortClassAt];
  // A stored length above the capacity is read as the capacity; what stands after the
  // length is not part of the name.
  const std::size_t length = std::min<std::size_t>(bytes[kPortNameAt], kPortNameCapacity);
  record.PortName = PortNameText(
      std::string_view(reinterpret_cast<const char*>(bytes.data() + kPortNameAt + 1), length));
  record.AllInfo = bytes[kAllInfoAt];
  for (std::size_t k = 0; k < record.Warps.size(); ++k) {
    const auto bits =
        static_cast<std::uint16_t>(bytes[kWarpsAt + 2 * k] | (bytes[kWarpsAt + 2 * k + 1] << 8));
    record.Warps[k] = static_cast<std::int16_t>(bits);
  }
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
  return std::string_view(r.PortName).find_first_not_of(' ') != std::string_view::npos;
}

}  // namespace quarnel
