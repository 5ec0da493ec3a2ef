// Small logs and an in-memory database for the capture tests. Directories, terminals,
// screens, widgets and sessions come from the shared test support (support/).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "capture/capture_parser.h"
#include "platform/record_file.h"
#include "ui/session.h"

namespace quarnel {

// Readable failure messages for the records and counters.
inline void PrintTo(const SectorRecord& r, std::ostream* os) {
  *os << "{class " << int(r.PortClass) << ", name \"" << std::string_view(r.PortName)
      << "\", all info " << int(r.AllInfo) << ", warps";
  for (auto w : r.Warps) *os << ' ' << w;
  *os << '}';
}
inline void PrintTo(const CaptureTotals& t, std::ostream* os) {
  *os << "{classes " << t.PortsOfClass[0] << ' ' << t.PortsOfClass[1] << ' ' << t.PortsOfClass[2]
      << ' ' << t.PortsOfClass[3] << ", total " << t.ClassifiedTotal << ", all info "
      << t.WithAllInfo << ", not all info " << t.WithNotAllInfo << ", lines with Sector "
      << t.SectorLines << " (complete " << t.CompleteSectorLines << ", later game "
      << t.LaterGameSectorLines << ")}";
}
inline void PrintTo(const DatabaseStats& s, std::ostream* os) {
  *os << "{classes " << s.PortsOfClass[0] << ' ' << s.PortsOfClass[1] << ' ' << s.PortsOfClass[2]
      << ' ' << s.PortsOfClass[3] << ", total " << s.PortsTotal << ", all info "
      << s.SectorsWithAllInfo << ", not all info " << s.SectorsWithNotAllInfo << '}';
}

}  // namespace quarnel

namespace quarnel::test {

// A port name as a record stores it: padded with spaces to its 15 characters.
inline PortNameText Padded(std::string_view name) {
  return PortNameText::Padded(name);
}

// A log as a list of lines; past the end every read yields the empty line, as a text file
// does.
struct ListLog {
  std::vector<std::string> lines;
  std::size_t next = 0;
  bool Eof() const { return next >= lines.size(); }
  std::string_view ReadLine() { return next < lines.size() ? std::string_view(lines[next++]) : ""; }
};

// The 4000 sectors in memory, blank at first, with a count of the reads and writes.
struct MemoryStore {
  std::array<SectorRecord, kSectorCount> records{};
  std::vector<int> reads, writes;
  SectorRecord& Sector(int n) { return records.at(static_cast<std::size_t>(n - 1)); }
  SectorRecord ReadSector(int sector) {
    if (sector < 1 || sector > kSectorCount) throw std::out_of_range("sector read out of range");
    reads.push_back(sector);
    return Sector(sector);
  }
  void WriteSector(int sector, const SectorRecord& record) {
    if (sector < 1 || sector > kSectorCount) throw std::out_of_range("sector write out of range");
    writes.push_back(sector);
    Sector(sector) = record;
  }
};

// The database file as the analysis wrote it before its writes were batched: every record
// read once when the run starts, and each display written back at once with one positioned
// write. What the batched writes leave in the file must be what this leaves.
struct WriteThroughStore {
  explicit WriteThroughStore(RecordFile& f) : file(f) {
    std::vector<std::uint8_t> bytes(kDatabaseFileSize);
    file.ReadAll(bytes);
    for (std::size_t at = 0; at < bytes.size(); at += kSectorRecordSize)
      records.push_back(DecodeSectorRecord(
          std::span<const std::uint8_t, kSectorRecordSize>(bytes.data() + at, kSectorRecordSize)));
  }
  SectorRecord ReadSector(int sector) { return records.at(static_cast<std::size_t>(sector - 1)); }
  void WriteSector(int sector, const SectorRecord& record) {
    file.Write(sector - 1, EncodeSectorRecord(record));
    records.at(static_cast<std::size_t>(sector - 1)) = record;
  }
  RecordFile& file;
  std::vector<SectorRecord> records;
};

// Sixteen characters that stand before the warps of a warp line.
inline const std::string kWarpLead = "Warps lead to : ";

// A sector display as the game shows it: the sector line, the port line, the planet line
// (or none), filler, and the warp line with `warps` from column 17.
inline std::vector<std::string> Display(int sector, const std::string& port,
                                        const std::string& warps, bool planet = false) {
  std::string number = std::to_string(sector);
  number.resize(4, ' ');  // the number stands in columns 8..11
  std::vector<std::string> lines = {"Sector " + number + " in uncharted space", port,
                                    planet ? "Planets : Terra" : "Beacon  : none seen"};
  lines.insert(lines.end(), {"Fighters: 10", "Mines   : 0", "NavHaz  : 0%"});
  if (planet) lines.push_back("Ships   : 2");
  lines.push_back(kWarpLead + warps);
  return lines;
}

inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The lines, each ended by a carriage return and a line feed.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

// A database file of 4000 records, the given ones in place of the blank record.
inline std::string DatabaseBytes(const std::vector<std::pair<int, SectorRecord>>& sectors = {}) {
  std::string out;
  const SectorBytes blank = EncodeSectorRecord(SectorRecord{});
  for (int i = 0; i < kSectorCount; ++i) out.append(blank.begin(), blank.end());
  for (const auto& [sector, record] : sectors) {
    const SectorBytes bytes = EncodeSectorRecord(record);
    out.replace(static_cast<std::size_t>(sector - 1) * kSectorRecordSize, kSectorRecordSize,
                reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  return out;
}

// The record of a sector as the file holds it.
inline std::string RecordBytes(const std::string& database, int sector) {
  return database.substr(static_cast<std::size_t>(sector - 1) * kSectorRecordSize,
                         kSectorRecordSize);
}

}  // namespace quarnel::test
