// The later game's map (an SQLite file ending in ".db") as a map database: the front
// door's reads over its store (sqlite_map_store.h), and the writes a command makes through
// it (imported warps). Read is a read-only connection and Write a read-write one; SQLite
// takes its own locks per batch, and under WAL a reader never waits for a writer. The
// capture analysis writes through store(), in batches of its own.
//
// A sector's view: its state; its port's class (0 to 9) and name; Warps the warps a
// display, a dump or an import gave, in their order; Later every other fact of the file,
// plot steps in PlottedWarps and Seen the last sighting of any kind.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "database/map_database.h"
#include "database/sqlite_map_store.h"

namespace quarnel {

// The view of a sector as the store holds it.
SectorView ViewOfStoredSector(sqlite_map::StoredSector stored);

class SqliteMapDatabase final : public MapDatabase {
 public:
  // Opens an existing file: a missing one is run-time error 2 (and is not created), one
  // that is no map of this program error 13. The lock wait's time is how long a batch
  // waits for another program's batch (SQLite's own wait, in real time); a file another
  // program kept busy through it is InUse.
  static OpenedMap Open(const MapChoice& choice, DatabaseAccess access, const LockWait& wait);
  // A new map file of `sectors` sectors (0 to 65,535, else std::out_of_range), open for
  // Write: what `quarnel new FILE.db [--sectors N]` makes. An existing file is refused
  // (run-time error 5) and left as it was; a path that does not end in ".db" is
  // std::invalid_argument, as a front end would not open it as this kind again.
  static std::unique_ptr<SqliteMapDatabase> Create(const std::string& path, int sectors,
                                                   const LockWait& wait = {});

  // The universe as the file holds it now (it grows while an analysis writes).
  int SectorCount() const override;
  SectorView ReadSector(int sector) override;
  std::vector<SectorView> ReadAll() override;
  // One sector at a time, reading only the columns and tables of the facts wanted.
  void ForEachSector(const SectorVisitor& visit) override;
  void ForEachSectorOf(const SectorFacts& wanted, const SectorVisitor& visit) override;
  std::vector<SectorView> ReadAllOf(const SectorFacts& wanted) override;
  // Ports of each class among the complete sectors, complete, seen.
  MapStats Stats() override;
  // Every known warp, plot steps included and marked PlotOnly.
  KnownWarps ReadKnownWarps() override;
  // The warps and the sectors in one snapshot.
  KnownWarps ReadKnownWarpsVisiting(const SectorVisitor& visit) override;
  KnownWarps ReadKnownWarpsVisitingOf(const SectorFacts& wanted,
                                      const SectorVisitor& visit) override;
  // In one batch: a view may make its sector seen or complete (never less), give a
  // complete sector exactly its warps (learned from an import; plot steps go), and change
  // its port's class or name. A sector or warp above the universe grows it, up to 65,535.
  // The place the facts were learned is the view's Later->Seen when it gives one (else
  // the sector's last sighting stays). The later facts of a view that gives them must be
  // what the file holds (they are the capture analysis's to write), else
  // std::invalid_argument, as for a warp, sector or class out of range, before anything
  // is written.
  int WriteSectors(std::span<const SectorView> sectors) override;
  std::optional<PlayerSector> CurrentSector() override;
  void Close() override { store_.reset(); }
  bool IsOpen() const override { return store_.has_value(); }
  SqliteMapDatabase* Sqlite() override { return this; }

  // The open store (std::logic_error once closed).
  sqlite_map::SqliteMapStore& store() const;

 private:
  SqliteMapDatabase(const MapChoice& choice, DatabaseAccess access,
                    sqlite_map::SqliteMapStore store)
      : MapDatabase(choice, access), store_(std::move(store)) {}

  // Queries change nothing of the map, yet step the store's statements.
  mutable std::optional<sqlite_map::SqliteMapStore> store_;
};

}  // namespace quarnel
