#include "database/sqlite_map_database.h"

#include <stdexcept>
#include <utility>

#include "platform/runtime_error.h"

namespace quarnel {

namespace {

using sqlite_map::SqliteMapStore;
using sqlite_map::StoredSector;
using sqlite_map::WarpSource;

sqlite_map::StoreAccess StoreAccessOf(DatabaseAccess access) {
  return access == DatabaseAccess::Write ? sqlite_map::StoreAccess::kWrite
                                         : sqlite_map::StoreAccess::kRead;
}

// How much a state knows, so that a write never makes a sector less known.
int Rank(KnownState state) {
  return static_cast<int>(state);
}

void CheckNumber(int number, const char* what) {
  if (number < 1 || number > sqlite_map::kMaxSectors)
    throw std::out_of_range(std::string(what) + " " + std::to_string(number) +
                            " is not 1 to 65535");
}

// What a view may hold at all, before any sector is read or written.
void CheckViews(std::span<const SectorView> views) {
  std::vector<bool> given(sqlite_map::kMaxSectors + 1);
  for (const SectorView& view : views) {
    CheckNumber(view.Sector, "sector");
    for (const int warp : view.Warps) CheckNumber(warp, "a warp to sector");
    if (view.PortClass && (*view.PortClass < 0 || *view.PortClass >= kPortClasses))
      throw std::invalid_argument("port class " + std::to_string(*view.PortClass) +
                                  " is not 0 to 9");
    if (given[static_cast<std::size_t>(view.Sector)])
      throw std::invalid_argument("a sector written twice in one batch");
    given[static_cast<std::size_t>(view.Sector)] = true;
  }
}

// The view's later facts, where it gives them, are the file's own: the front door writes
// states, warps and ports, and the capture analysis everything else.
void CheckLaterFactsKept(const SectorView& view, const SectorView& held) {
  if (!view.Later) return;
  LaterSectorFacts given = *view.Later;
  const LaterSectorFacts& kept = *held.Later;
  given.Seen = kept.Seen;  // the place of this write
  // A sector made complete drops its plot steps, whatever the view still lists.
  if (view.State == KnownState::Complete) given.PlottedWarps = kept.PlottedWarps;
  if (given != kept)
    throw std::invalid_argument("sector " + std::to_string(view.Sector) +
                                ": the later game's facts are written by the capture analysis");
}

std::optional<sqlite_map::PortFacts> PortOf(const SectorView& view, const SectorView& held) {
  if (!view.PortClass && view.PortName.empty()) return std::nullopt;
  return sqlite_map::PortFacts{view.PortName, view.PortClass, held.Later->PortPattern,
                               held.Later->StarDock};
}

// A sector beyond the universe, as it reads once the universe has grown to it.
StoredSector UnknownSector(int number) {
  StoredSector sector;
  sector.Number = number;
  return sector;
}

// Writes what the view changes of the held sector; whether it changed anything.
bool WriteView(SqliteMapStore& map, const SectorView& view, const SectorView& held) {
  if (Rank(view.State) < Rank(held.State))
    throw std::invalid_argument("sector " + std::to_string(view.Sector) + " would be less known");
  if (view.State != KnownState::Complete && view.Warps != held.Warps)
    throw std::invalid_argument("sector " + std::to_string(view.Sector) +
                                ": only a complete sector's warps are known");
  CheckLaterFactsKept(view, held);
  const bool warps = view.State == KnownState::Complete &&
                     (held.State != KnownState::Complete || view.Warps != held.Warps);
  const bool seen = view.State == KnownState::Seen && held.State == KnownState::Unknown;
  const bool port = view.PortClass != held.PortClass || view.PortName != held.PortName;
  if (!warps && !seen && !port) return false;
  const SeenAt at =
      view.Later && view.Later->Seen ? *view.Later->Seen : held.Later->Seen.value_or(SeenAt{});
  if (warps) map.SetComplete(view.Sector, view.Warps, WarpSource::kImport, at);
  if (seen) map.MarkSeen(view.Sector, at);
  if (port) map.SetPort(view.Sector, PortOf(view, held), at);
  return true;
}

}  // namespace

SectorView ViewOfStoredSector(StoredSector stored) {
  SectorView view;
  view.Sector = stored.Number;
  view.State = stored.State;
  LaterSectorFacts& later = view.Later.emplace();
  if (stored.Port) {
    view.PortClass = stored.Port->Class;
    view.PortName = std::move(stored.Port->Name);
    later.PortPattern = std::move(stored.Port->Pattern);
    later.StarDock = stored.Port->StarDock;
  }
  for (const sqlite_map::StoredWarp& warp : stored.Warps)
    (warp.Source == WarpSource::kPlot ? later.PlottedWarps : view.Warps).push_back(warp.To);
  later.Region = std::move(stored.Display.Region);
  later.Beacon = std::move(stored.Display.Beacon);
  later.Report = std::move(stored.Reports);
  later.Lines = std::move(stored.Display.Lines);
  later.SectorFighters = std::move(stored.Display.SectorFighters);
  later.Mines = stored.Display.Mines;
  later.NavHaz = stored.Display.NavHaz;
  later.Density = stored.Density;
  later.Seen = std::move(stored.LastSeen);
  return view;
}

OpenedMap SqliteMapDatabase::Open(const MapChoice& choice, DatabaseAccess access,
                                  const LockWait& wait) {
  try {
    SqliteMapStore store = SqliteMapStore::Open(choice.Path, StoreAccessOf(access), wait.wait_ms);
    return {OpenResult::Opened,
            std::unique_ptr<MapDatabase>(new SqliteMapDatabase(choice, access, std::move(store)))};
  } catch (const RuntimeError& error) {
    // Opening to write may bring the layout up to date, which waits for another writer.
    if (error.code() == kLockViolation) return {OpenResult::InUse, nullptr};
    throw;
  }
}

std::unique_ptr<SqliteMapDatabase> SqliteMapDatabase::Create(const std::string& path, int sectors,
                                                             const LockWait& wait) {
  if (KindOfPath(path) != MapKind::Later)
    throw std::invalid_argument("a map of the later game is a file ending in .db");
  SqliteMapStore store = SqliteMapStore::Create(path, sectors, wait.wait_ms);
  return std::unique_ptr<SqliteMapDatabase>(
      new SqliteMapDatabase(ChoiceOfPath(path), DatabaseAccess::Write, std::move(store)));
}

SqliteMapStore& SqliteMapDatabase::store() const {
  if (!store_) throw std::logic_error("the map database is closed");
  return *store_;
}

int SqliteMapDatabase::SectorCount() const {
  return store().SectorCount();
}

SectorView SqliteMapDatabase::ReadSector(int sector) {
  return ViewOfStoredSector(store().ReadSector(sector));
}

std::vector<SectorView> SqliteMapDatabase::ReadAll() {
  return ReadAllOf(SectorFacts::All());
}

std::vector<SectorView> SqliteMapDatabase::ReadAllOf(const SectorFacts& wanted) {
  std::vector<SectorView> views;
  views.reserve(static_cast<std::size_t>(SectorCount()));
  store().ForEachSector(wanted, [&views](StoredSector& sector) {
    views.push_back(ViewOfStoredSector(std::move(sector)));
  });
  return views;
}

void SqliteMapDatabase::ForEachSector(const SectorVisitor& visit) {
  ForEachSectorOf(SectorFacts::All(), visit);
}

void SqliteMapDatabase::ForEachSectorOf(const SectorFacts& wanted, const SectorVisitor& visit) {
  store().ForEachSector(
      wanted, [&visit](StoredSector& sector) { visit(ViewOfStoredSector(std::move(sector))); });
}

KnownWarps SqliteMapDatabase::ReadKnownWarpsVisiting(const SectorVisitor& visit) {
  return ReadKnownWarpsVisitingOf(SectorFacts::All(), visit);
}

KnownWarps SqliteMapDatabase::ReadKnownWarpsVisitingOf(const SectorFacts& wanted,
                                                       const SectorVisitor& visit) {
  return store().ReadKnownWarps(
      wanted, [&visit](StoredSector& sector) { visit(ViewOfStoredSector(std::move(sector))); });
}

MapStats SqliteMapDatabase::Stats() {
  return store().Counts();
}

KnownWarps SqliteMapDatabase::ReadKnownWarps() {
  return store().ReadKnownWarps();
}

int SqliteMapDatabase::WriteSectors(std::span<const SectorView> sectors) {
  if (Access() != DatabaseAccess::Write)
    throw std::logic_error("sectors written to a database opened to read");
  CheckViews(sectors);
  SqliteMapStore& map = store();
  map.BeginBatch();
  try {
    // Read inside the batch, under its write lock: no other writer's sector is written over
    // with an old copy.
    const int universe = map.SectorCount();
    int changed = 0;
    for (const SectorView& view : sectors) {
      const SectorView held = ViewOfStoredSector(
          view.Sector <= universe ? map.ReadSector(view.Sector) : UnknownSector(view.Sector));
      if (WriteView(map, view, held)) ++changed;
    }
    map.CommitBatch();
    return changed;
  } catch (...) {
    map.RollbackBatch();
    throw;
  }
}

std::optional<PlayerSector> SqliteMapDatabase::CurrentSector() {
  const std::optional<sqlite_map::CurrentSector> current = store().Current();
  if (!current) return std::nullopt;
  return PlayerSector{current->Sector, current->Log, static_cast<long>(current->Line)};
}

}  // namespace quarnel
