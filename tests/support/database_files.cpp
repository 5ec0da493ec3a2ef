#include "support/database_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quarnel::test {

std::vector<std::uint8_t> ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

bool Exists(const std::string& name) {
  return std::filesystem::exists(name);
}

std::vector<std::string> DirectoryNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("."))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

MapRefEntry Entry(const std::string& name, const std::string& description,
                  std::array<std::int16_t, 4> counts) {
  MapRefEntry e;
  e.InUse = 1;
  e.FileName = name;
  e.Description = description;
  e.ClassCounts = counts;
  return e;
}

void WriteCatalogue(const std::vector<MapRefEntry>& entries) {
  std::vector<std::uint8_t> bytes;
  for (int slot = 0; slot < kCatalogueSlots; ++slot) {
    const MapRefEntry e = slot < static_cast<int>(entries.size())
                              ? entries[static_cast<std::size_t>(slot)]
                              : MapRefEntry{};
    const MapRefBytes b = EncodeMapRefEntry(e);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  WriteBytes(kCatalogueFileName, bytes);
}

std::vector<MapRefEntry> ReadCatalogue() {
  const std::vector<std::uint8_t> bytes = ReadBytes(kCatalogueFileName);
  std::vector<MapRefEntry> slots;
  for (std::size_t at = 0; at + kMapRefEntrySize <= bytes.size(); at += kMapRefEntrySize)
    slots.push_back(DecodeMapRefEntry(
        std::span<const std::uint8_t, kMapRefEntrySize>(bytes.data() + at, kMapRefEntrySize)));
  return slots;
}

std::vector<std::uint8_t> DatabaseFileBytes(const std::map<int, SectorRecord>& sectors) {
  std::vector<std::uint8_t> bytes;
  for (int n = 1; n <= kSectorCount; ++n) {
    auto it = sectors.find(n);
    const SectorBytes b =
        EncodeSectorRecord(it == sectors.end() ? BlankSectorRecord() : it->second);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  return bytes;
}

void WriteDatabase(const std::string& file, const std::map<int, SectorRecord>& sectors) {
  WriteBytes(file, DatabaseFileBytes(sectors));
}

SectorRecord ReadSector(const std::string& file, int sector) {
  const std::vector<std::uint8_t> bytes = ReadBytes(file);
  const std::size_t at = static_cast<std::size_t>(sector - 1) * kSectorRecordSize;
  return DecodeSectorRecord(
      std::span<const std::uint8_t, kSectorRecordSize>(bytes.data() + at, kSectorRecordSize));
}

SectorRecord Seen(std::uint8_t port_class, const std::string& name) {
  SectorRecord r;
  r.PortClass = port_class;
  r.PortName = PortNameText::Padded(name);
  return r;
}

SectorRecord Complete(std::uint8_t port_class, const std::string& name) {
  SectorRecord r = Seen(port_class, name);
  r.AllInfo = 1;
  r.Warps = {2, 3, 0, 0, 0, 0, 0};
  return r;
}

}  // namespace quarnel::test
