// A sector record: what is known of one sector, 32 bytes in the database file. In memory
// it is a plain 32-byte value with its fields where the file has them, so that the capture
// analysis copies and compares records without a call. Encoded and decoded field by
// field, little-endian.
//
//   0      PortClass   0..3 a port of that class; 4 no port or nothing known
//   1..16  PortName    length byte + 15 CP437 bytes, stored padded with spaces
//   17     AllInfo     1 when the sector's warps were read (complete)
//   18..31 Warps       seven signed 16-bit sector numbers, 0 = none
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "platform/fixed_string.h"

namespace quarnel {

inline constexpr std::size_t kSectorRecordSize = 32;
inline constexpr int kSectorCount = 4000;
inline constexpr std::size_t kDatabaseFileSize = kSectorRecordSize * kSectorCount;
inline constexpr std::size_t kPortNameCapacity = 15;
inline constexpr std::uint8_t kNoPortClass = 4;

using PortNameText = FixedText<kPortNameCapacity>;

struct SectorRecord {
  std::uint8_t PortClass = kNoPortClass;
  PortNameText PortName = PortNameText::Padded("");
  std::uint8_t AllInfo = 0;
  std::array<std::int16_t, 7> Warps{};
  friend bool operator==(const SectorRecord&, const SectorRecord&) = default;
};
static_assert(sizeof(SectorRecord) == kSectorRecordSize);
static_assert(std::is_trivially_copyable_v<SectorRecord>);

// Where each field stands in the file's 32 bytes: where it stands in memory.
inline constexpr std::size_t kPortClassOffset = offsetof(SectorRecord, PortClass);
inline constexpr std::size_t kPortNameOffset = offsetof(SectorRecord, PortName);  // length byte
inline constexpr std::size_t kAllInfoOffset = offsetof(SectorRecord, AllInfo);
inline constexpr std::size_t kWarpsOffset = offsetof(SectorRecord, Warps);
static_assert(kPortClassOffset == 0 && kPortNameOffset == 1 && kAllInfoOffset == 17 &&
              kWarpsOffset == 18);

using SectorBytes = std::array<std::uint8_t, kSectorRecordSize>;

SectorBytes EncodeSectorRecord(const SectorRecord& record);
SectorRecord DecodeSectorRecord(std::span<const std::uint8_t, kSectorRecordSize> bytes);
// The bytes of `record` for a file whose record holds `stored` now: a port name equal to
// the one `stored` decodes to keeps its stored bytes (which may hold more than the name:
// characters after its length, a length above 15), so a write changes only what changed.
SectorBytes ReencodeSectorRecord(std::span<const std::uint8_t, kSectorRecordSize> stored,
                                 const SectorRecord& record);
// The record every sector of a new database holds: class 4, 15 spaces, not complete.
SectorRecord BlankSectorRecord();

// The three states the program tells apart: complete, seen, and neither (not seen).
bool IsComplete(const SectorRecord& r);   // AllInfo not 0
bool IsSeen(const SectorRecord& r);       // PortName not blank and AllInfo 0
bool HasPortName(const SectorRecord& r);  // PortName not blank: its port line was read

}  // namespace quarnel
