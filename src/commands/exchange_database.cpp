#include "commands/exchange_database.h"

#include <algorithm>
#include <array>
#include <vector>

#include "commands/command_line.h"
#include "database/map_ref_entry.h"
#include "platform/record_file.h"
#include "screen/text.h"

namespace quarnel {

namespace {

constexpr std::string_view kDatSuffix = ".DAT";
constexpr std::size_t kAllInfoAt = 17;  // AllInfo and the warps fill the record from here

bool NamesFile(const std::string& db) {
  const std::string upper = UpperText(db);
  return db.find('/') != std::string::npos ||
         (upper.size() >= kDatSuffix.size() &&
          upper.compare(upper.size() - kDatSuffix.size(), kDatSuffix.size(), kDatSuffix) == 0);
}

// The slots in use, which fill the catalogue from the front.
std::vector<MapRefEntry> CatalogueEntries() {
  if (!FileExists(kCatalogueFileName)) {
    throw UsageError(std::string("no catalogue ") + kCatalogueFileName +
                     " in this directory; name a database file with --db");
  }
  RecordFile catalogue(kMapRefEntrySize);
  catalogue.Open(kCatalogueFileName);
  std::vector<MapRefEntry> entries;
  for (long slot = 0; slot < kCatalogueSlots; ++slot) {
    MapRefBytes bytes{};
    catalogue.Read(slot, bytes);
    MapRefEntry entry = DecodeMapRefEntry(bytes);
    if (entry.InUse == 0) break;
    entries.push_back(std::move(entry));
  }
  catalogue.Close();
  return entries;
}

std::string NameOf(const MapRefEntry& entry) {
  return TrimTrailing(entry.FileName);
}

std::string OnlyDatabase(const std::vector<MapRefEntry>& entries) {
  if (entries.size() == 1) return DatabaseFileName(entries.front());
  if (entries.empty()) throw UsageError("the catalogue lists no database; choose one with --db");
  std::string names;
  for (const MapRefEntry& entry : entries) names += (names.empty() ? "" : ", ") + NameOf(entry);
  throw UsageError("the catalogue lists several databases (" + names + "); choose one with --db");
}

}  // namespace

std::string ExchangeDatabaseFile(const std::optional<std::string>& db) {
  if (db && NamesFile(*db)) return *db;
  const std::vector<MapRefEntry> entries = CatalogueEntries();
  if (!db) return OnlyDatabase(entries);
  const std::string wanted = UpperText(TrimTrailing(*db));
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const MapRefEntry& e) {
    return UpperText(NameOf(e)) == wanted;
  });
  if (found == entries.end()) throw UsageError("no database " + *db + " in the catalogue");
  return DatabaseFileName(*found);
}

namespace {

std::vector<std::uint8_t> ReadAllRecords(RecordFile& file) {
  std::vector<std::uint8_t> bytes(kDatabaseFileSize);
  file.ReadAll(bytes);
  return bytes;
}

SectorTable Decode(const std::vector<std::uint8_t>& bytes) {
  SectorTable table;
  table.reserve(kSectorCount);
  for (std::size_t r = 0; r < static_cast<std::size_t>(kSectorCount); ++r) {
    table.push_back(DecodeSectorRecord(std::span<const std::uint8_t, kSectorRecordSize>(
        bytes.data() + r * kSectorRecordSize, kSectorRecordSize)));
  }
  return table;
}

}  // namespace

SectorTable ReadSectorTable(const std::string& file) {
  RecordFile database(kSectorRecordSize);
  database.Open(file);
  // TODO(lock): the database's shared lock, from here until the records are read.
  const std::vector<std::uint8_t> bytes = ReadAllRecords(database);
  database.Close();
  return Decode(bytes);
}

// The import's whole write path. The record's first bytes (class and name) are written
// back as they were read, so the port is kept byte for byte.
WarpDataMerge ImportWarpDataInto(const std::string& file, const WarpData& data) {
  RecordFile database(kSectorRecordSize);
  database.Open(file);
  // TODO(lock): the database's exclusive lock, from here until the file is closed; the
  // records are read under it so that no other writer's change is lost.
  const std::vector<std::uint8_t> bytes = ReadAllRecords(database);
  SectorTable table = Decode(bytes);
  WarpDataMerge merge = MergeWarpData(data, table);
  for (const int sector : merge.Changed) {
    const auto record = static_cast<std::size_t>(sector - 1);
    SectorBytes out{};
    std::copy_n(bytes.begin() + static_cast<long>(record * kSectorRecordSize), kSectorRecordSize,
                out.begin());
    const SectorBytes merged = EncodeSectorRecord(table[record]);
    std::copy(merged.begin() + kAllInfoAt, merged.end(), out.begin() + kAllInfoAt);
    database.Write(static_cast<long>(record), out);
  }
  database.Close();
  return merge;
}

}  // namespace quarnel
