#include "database/map_database.h"

#include <stdexcept>

#include "database/database_file.h"
#include "database/database_name.h"

namespace quarnel {

std::optional<std::vector<CatalogueDatabase>> ReadCatalogue(const LockWait& wait) {
  CatalogueFile catalogue;
  if (!catalogue.Lock(LockKind::Shared, wait.pause, wait.wait_ms)) return std::nullopt;
  std::vector<CatalogueDatabase> listed;
  for (int slot = 0; slot < kCatalogueSlots; ++slot) {
    MapRefEntry entry = catalogue.Read(slot);
    if (entry.InUse == 0) break;
    listed.push_back({slot, std::move(entry)});
  }
  return listed;
}

const CatalogueDatabase* FindDatabase(const std::vector<CatalogueDatabase>& databases,
                                      std::string_view name) {
  const std::string wanted = CatalogueName(name);
  for (const CatalogueDatabase& database : databases)
    if (CatalogueName(database.Entry.FileName) == wanted) return &database;
  return nullptr;
}

OpenResult MapDatabase::OpenNamed(std::string_view name, DatabaseAccess access,
                                  const LockWait& wait) {
  Close();
  const std::optional<std::vector<CatalogueDatabase>> listed = ReadCatalogue(wait);
  if (!listed) return OpenResult::InUse;
  const CatalogueDatabase* database = FindDatabase(*listed, name);
  if (database == nullptr) return OpenResult::NotInCatalogue;
  const CatalogueDatabase found = *database;
  const OpenResult result = OpenFile(DatabaseFileName(found.Entry), access, wait);
  if (result == OpenResult::Opened) listed_ = found;
  return result;
}

OpenResult MapDatabase::OpenFile(const std::string& path, DatabaseAccess access,
                                 const LockWait& wait) {
  Close();
  return OpenDatabaseFile(file_, path, access, wait.pause, wait.wait_ms) ? OpenResult::Opened
                                                                         : OpenResult::InUse;
}

void MapDatabase::Close() {
  if (file_.IsOpen()) file_.Close();
  listed_.reset();
}

SectorRecord MapDatabase::ReadSector(int sector) {
  if (sector < 1 || sector > kSectorCount) throw std::out_of_range("sector number out of range");
  SectorBytes bytes{};
  file_.Read(sector - 1, bytes);
  return DecodeSectorRecord(bytes);
}

SectorMap MapDatabase::ReadAll() {
  return SectorMap(ReadAllSectors(file_));
}

DatabaseStats MapDatabase::CompileStats() {
  return StatsOf(ReadAll().Records());
}

}  // namespace quarnel
