#include "commands/command_database.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "commands/command_line.h"
#include "platform/cp437.h"
#include "platform/file_lock.h"
#include "platform/runtime_error.h"
#include "platform/text.h"

namespace quarnel {

namespace {

constexpr std::size_t kAllInfoAt = 17;  // AllInfo and the warps fill a record from here

SectorTable DecodeSectorTable(std::span<const std::uint8_t> bytes) {
  SectorTable table;
  table.reserve(kSectorCount);
  for (std::size_t at = 0; at < bytes.size(); at += kSectorRecordSize)
    table.push_back(DecodeSectorRecord(bytes.subspan(at).first<kSectorRecordSize>()));
  return table;
}

bool EndsWithDat(std::string_view db) {
  return db.size() >= 4 && UpperText(db.substr(db.size() - 4)) == ".DAT";
}

std::string NameList(const std::vector<CatalogueDatabase>& catalogue) {
  std::string list;
  for (const CatalogueDatabase& database : catalogue) {
    if (!list.empty()) list += ", ";
    list += Cp437ToUtf8(TrimTrailing(database.Entry.FileName));
  }
  return list;
}

}  // namespace

void OpenCommandFile(RecordFile& file, const std::string& name, FileUse use, int wait_ms) {
  // A full-screen program that holds the file is waited for as the dialogs wait for each
  // other; after that the command gives up with a run-time error rather than a notice.
  const LockKind kind = use == FileUse::Read ? LockKind::Shared : LockKind::Exclusive;
  if (!OpenLocked(file, name, kind, RealPause, wait_ms)) ThrowRuntimeError(kLockViolation, name);
}

std::vector<CatalogueDatabase> ReadCatalogueDatabases() {
  std::optional<std::vector<CatalogueDatabase>> databases;
  try {
    databases = ReadCatalogue();
  } catch (const RuntimeError& e) {
    if (e.code() != kFileNotFound) throw;
    throw UsageError(std::string("no catalogue ") + kCatalogueFileName + " in this directory");
  }
  if (!databases) ThrowRuntimeError(kLockViolation, kCatalogueFileName);
  return std::move(*databases);
}

bool IsDatabasePath(std::string_view db) {
  return db.find('/') != std::string_view::npos || EndsWithDat(db);
}

std::string ChooseDatabaseFile(const std::optional<std::string>& db,
                               const std::vector<CatalogueDatabase>& catalogue) {
  if (db && IsDatabasePath(*db)) return *db;
  if (catalogue.empty())
    throw UsageError(std::string("the catalogue ") + kCatalogueFileName +
                     " names no database; name a database file with --db");
  if (!db) {
    if (catalogue.size() == 1) return DatabaseFileName(catalogue.front().Entry);
    throw UsageError("several databases in the catalogue (" + NameList(catalogue) +
                     "); choose one with --db NAME");
  }
  // Names given on the command line are UTF-8; the catalogue holds code page 437.
  if (const CatalogueDatabase* found = FindDatabase(catalogue, Utf8ToCp437(*db)))
    return DatabaseFileName(found->Entry);
  throw UsageError("no database '" + *db + "' in the catalogue (" + NameList(catalogue) + ")");
}

std::string ChooseDatabaseFile(const std::optional<std::string>& db) {
  if (db && IsDatabasePath(*db)) return *db;
  std::vector<CatalogueDatabase> catalogue;
  try {
    catalogue = ReadCatalogueDatabases();
  } catch (const UsageError& e) {
    throw UsageError(std::string(e.what()) + "; name a database file with --db");
  }
  return ChooseDatabaseFile(db, catalogue);
}

SectorTable ReadSectorTable(RecordFile& file) {
  std::vector<std::uint8_t> bytes(kDatabaseFileSize);
  file.ReadAll(bytes);
  return DecodeSectorTable(bytes);
}

SectorTable ReadSectorTable(const std::string& name) {
  RecordFile file(kSectorRecordSize);
  OpenCommandFile(file, name, FileUse::Read);
  SectorTable table = ReadSectorTable(file);
  file.Close();
  return table;
}

// The import's whole write path, under the exclusive lock from the first read to the
// close, so that no other writer's change is lost. Only the sectors that became complete
// are written, in place; their first bytes (class and name) go back as they were read, so
// the port is kept byte for byte.
WarpDataMerge ImportWarpDataInto(const std::string& name, const WarpData& data) {
  RecordFile file(kSectorRecordSize);
  OpenCommandFile(file, name, FileUse::Write);
  std::vector<std::uint8_t> bytes(kDatabaseFileSize);
  file.ReadAll(bytes);
  SectorTable table = DecodeSectorTable(bytes);
  const WarpDataMerge merge = MergeWarpData(data, table);
  for (const int sector : merge.Changed) {
    const auto record = static_cast<std::size_t>(sector - 1);
    SectorBytes out{};
    std::copy_n(bytes.begin() + static_cast<long>(record * kSectorRecordSize), kSectorRecordSize,
                out.begin());
    const SectorBytes merged = EncodeSectorRecord(table[record]);
    std::copy(merged.begin() + kAllInfoAt, merged.end(), out.begin() + kAllInfoAt);
    file.Write(static_cast<long>(record), out);
  }
  file.Close();
  return merge;
}

void OpenLog(TextFile& log, const std::string& name) {
  if (name == "-")
    log.OpenStandardInput();
  else
    log.Open(name);
}

}  // namespace quarnel
