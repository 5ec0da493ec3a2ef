// One slot of the catalogue MapRef.Dat, 50 bytes, little-endian:
//
//   0      InUse        1: the slot names a database; 0: free
//   1..9   FileName     length byte + 8 bytes
//   10..35 Description  length byte + 25 bytes
//   36..39 reserved     written back unchanged
//   40..47 ClassCounts  four signed 16-bit counts, classes 0..3
//   48..49 reserved
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quarnel {

inline constexpr std::size_t kMapRefEntrySize = 50;
inline constexpr int kCatalogueSlots = 10;
inline constexpr std::size_t kFileNameCapacity = 8;
inline constexpr std::size_t kDescriptionCapacity = 25;
inline constexpr const char* kCatalogueFileName = "MapRef.Dat";

struct MapRefEntry {
  std::uint8_t InUse = 0;
  std::string FileName;     // as typed (may carry trailing spaces)
  std::string Description;  // as typed
  std::array<std::uint8_t, 4> Reserved1{};
  std::array<std::int16_t, 4> ClassCounts{};
  std::array<std::uint8_t, 2> Reserved2{};
  friend bool operator==(const MapRefEntry&, const MapRefEntry&) = default;
};

using MapRefBytes = std::array<std::uint8_t, kMapRefEntrySize>;

MapRefBytes EncodeMapRefEntry(const MapRefEntry& entry);
MapRefEntry DecodeMapRefEntry(std::span<const std::uint8_t, kMapRefEntrySize> bytes);

// The database file of an entry: FileName without trailing spaces, then ".DAT". A name
// holding "/" or a NUL byte (only a catalogue made outside the program has one) is
// run-time error 3 rather than a file elsewhere.
std::string DatabaseFileName(const MapRefEntry& entry);

}  // namespace quarnel
