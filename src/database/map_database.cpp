#include "database/map_database.h"

#include <algorithm>
#include <stdexcept>

#include "database/classic_map_database.h"
#include "database/sqlite_map_database.h"
#include "platform/runtime_error.h"

namespace quarnel {

DatabaseStats SummaryStatsOf(const MapStats& stats) {
  DatabaseStats summary;
  std::copy_n(stats.PortsOfClass.begin(), summary.PortsOfClass.size(),
              summary.PortsOfClass.begin());
  summary.PortsTotal = stats.PortsTotal;
  summary.SectorsWithAllInfo = stats.Complete;
  summary.SectorsWithNotAllInfo = stats.Seen;
  return summary;
}

void MapDatabase::ForEachSector(const SectorVisitor& visit) {
  for (const SectorView& sector : ReadAll()) visit(sector);
}

std::vector<SectorView> MapDatabase::ReadAllOf(const SectorFacts& wanted) {
  std::vector<SectorView> sectors;
  sectors.reserve(static_cast<std::size_t>(SectorCount()));
  ForEachSectorOf(wanted, [&sectors](const SectorView& sector) { sectors.push_back(sector); });
  return sectors;
}

MapDatabase::WarpsAndPorts MapDatabase::ReadKnownWarpsAndPorts() {
  WarpsAndPorts read;
  read.Ports.reserve(static_cast<std::size_t>(SectorCount()));
  const bool later = Kind() == MapKind::Later;
  read.Known = ReadKnownWarpsVisitingOf({.Ports = true}, [&read, later](const SectorView& sector) {
    read.Ports.push_back(PortOfView(sector, later));
  });
  return read;
}

OpenedMap OpenMapDatabase(const MapChoice& choice, DatabaseAccess access, const LockWait& wait) {
  // Each kind of file opens here; a new kind without its case is a warning.
  switch (choice.Kind) {
    case MapKind::Classic:
      return ClassicMapDatabase::Open(choice, access, wait);
    case MapKind::Later:
      return SqliteMapDatabase::Open(choice, access, wait);
  }
  throw std::logic_error("no such kind of map");
}

OpenedMap OpenMapFile(const std::string& path, DatabaseAccess access, const LockWait& wait) {
  return OpenMapDatabase(ChoiceOfPath(path), access, wait);
}

OpenedMap OpenMapNamed(std::string_view name, DatabaseAccess access, const LockWait& wait) {
  const std::optional<std::vector<CatalogueDatabase>> listed = ReadCatalogue(wait);
  if (!listed) return {OpenResult::InUse, nullptr};
  const CatalogueDatabase* database = FindDatabase(*listed, name);
  if (database == nullptr) return {OpenResult::NotInCatalogue, nullptr};
  // The catalogue lists classic files only, whatever a name typed by hand ends in.
  return OpenMapDatabase({DatabaseFileName(database->Entry), MapKind::Classic, *database}, access,
                         wait);
}

std::unique_ptr<MapDatabase> OpenMapDatabaseOrThrow(const MapChoice& choice, DatabaseAccess access,
                                                    const LockWait& wait) {
  OpenedMap opened = OpenMapDatabase(choice, access, wait);
  if (opened.Result != OpenResult::Opened) ThrowRuntimeError(kLockViolation, choice.Path);
  return std::move(opened.Database);
}

}  // namespace quarnel
