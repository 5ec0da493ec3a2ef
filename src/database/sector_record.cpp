#include "database/sector_record.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace quarnel {

namespace {

static_assert(kPortNameOffset + 1 + kPortNameCapacity == kAllInfoOffset);
using Warps = decltype(SectorRecord::Warps);
static_assert(kWarpsOffset + sizeof(Warps) == kSectorRecordSize);

// The warps are little-endian 16-bit numbers: on a little-endian host, their bytes as they
// are in memory.
void StoreWarps(const Warps& warps, std::uint8_t* out) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, warps.data(), sizeof(Warps));
  } else {
    for (const std::int16_t warp : warps) {
      const auto bits = static_cast<std::uint16_t>(warp);
      *out++ = static_cast<std::uint8_t>(bits & 0xFF);
      *out++ = static_cast<std::uint8_t>(bits >> 8);
    }
  }
}

void LoadWarps(const std::uint8_t* in, Warps& warps) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(warps.data(), in, sizeof(Warps));
  } else {
    for (std::int16_t& warp : warps) {
      warp = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[0] | (in[1] << 8)));
      in += 2;
    }
  }
}

}  // namespace

// Every offset is a constant within the 32 bytes: no checks, no calls.
SectorBytes EncodeSectorRecord(const SectorRecord& record) {
  SectorBytes bytes;
  bytes[kPortClassOffset] = record.PortClass;
  bytes[kPortNameOffset] = static_cast<std::uint8_t>(record.PortName.size());
  std::memcpy(bytes.data() + kPortNameOffset + 1, record.PortName.data(), kPortNameCapacity);
  bytes[kAllInfoOffset] = record.AllInfo;
  StoreWarps(record.Warps, bytes.data() + kWarpsOffset);
  return bytes;
}

SectorRecord DecodeSectorRecord(std::span<const std::uint8_t, kSectorRecordSize> bytes) {
  SectorRecord record;
  record.PortClass = bytes[kPortClassOffset];
  record.PortName = PortNameText::Stored(
      bytes[kPortNameOffset], reinterpret_cast<const char*>(bytes.data() + kPortNameOffset + 1));
  record.AllInfo = bytes[kAllInfoOffset];
  LoadWarps(bytes.data() + kWarpsOffset, record.Warps);
  return record;
}

SectorBytes ReencodeSectorRecord(std::span<const std::uint8_t, kSectorRecordSize> stored,
                                 const SectorRecord& record) {
  SectorBytes bytes = EncodeSectorRecord(record);
  if (DecodeSectorRecord(stored).PortName == record.PortName)
    std::copy_n(stored.begin() + kPortNameOffset, 1 + kPortNameCapacity,
                bytes.begin() + kPortNameOffset);
  return bytes;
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
