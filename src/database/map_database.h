// The map database as every program without a terminal reaches it, whatever kind of file
// holds it: a database chosen (map_choice.h) and opened under its lock, shared to read or
// exclusive to write; its sector count; each sector as a view that no file layout shows
// through; the statistics; the known warps the map's graph is built from; and the changed
// sectors written back. A lock another program holds is waited for, then the open gives
// up and says so; nothing is ever shown. File errors are RuntimeErrors, as everywhere in
// the program.
//
//   const MapChoice choice = ChooseMapDatabase(db);  // --db, or QUARNEL_DB
//   std::unique_ptr<MapDatabase> map = OpenMapDatabaseOrThrow(choice, DatabaseAccess::Read);
//   for (const SectorView& sector : map->ReadAll())
//     if (sector.State == KnownState::Complete) ...
//   const MapStats stats = map->Stats();
//
// To change sectors, open for Write, read them, change the views and hand back those that
// changed (WriteSectors); what the file holds of a sector the views leave alone stays as it
// is. The capture analysis writes a classic file through its own store (capture/
// database_file_store.h) on map->Classic()->file(), and a map of the later game (a .db
// file, sqlite_map_database.h) in batches through map->Sqlite()->store().
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/database_stats.h"
#include "database/locked_files.h"
#include "database/map_choice.h"
#include "database/sector_view.h"

namespace quarnel {

// The summary panel's figures of the statistics: classes 0 to 3.
DatabaseStats SummaryStatsOf(const MapStats& stats);

class ClassicMapDatabase;
class SqliteMapDatabase;

// Where the player was last seen: the sector the last prompt named, and the log and line
// of that prompt.
struct PlayerSector {
  int Sector = 0;
  std::string Log;
  long Line = 0;
  friend bool operator==(const PlayerSector&, const PlayerSector&) = default;
};

// A map database, open under its lock until it is closed or destroyed.
class MapDatabase {
 public:
  virtual ~MapDatabase() = default;
  MapDatabase(const MapDatabase&) = delete;
  MapDatabase& operator=(const MapDatabase&) = delete;

  const MapChoice& Choice() const { return choice_; }
  const std::string& Path() const { return choice_.Path; }
  MapKind Kind() const { return choice_.Kind; }
  DatabaseAccess Access() const { return access_; }

  // The sectors of its universe: 4000 for a classic file, what the later game's map has
  // grown to (0 to 65,535) for a .db file.
  virtual int SectorCount() const = 0;
  // Sector n, 1 to SectorCount(); std::out_of_range for any other number.
  virtual SectorView ReadSector(int sector) = 0;
  // Every sector, sector n at n - 1.
  virtual std::vector<SectorView> ReadAll() = 0;
  // Every sector in order, each handed to `visit` as a view that lasts until the call
  // returns: a command that writes each sector as it comes reads the map without holding
  // it. Errors as ReadAll's. By default, ReadAll's views one by one.
  using SectorVisitor = std::function<void(const SectorView&)>;
  virtual void ForEachSector(const SectorVisitor& visit);
  virtual MapStats Stats() = 0;
  virtual KnownWarps ReadKnownWarps() = 0;
  // ReadKnownWarps and ForEachSector together, from one read where the kind can: a command
  // that needs the graph and something of every sector reads the map once.
  virtual KnownWarps ReadKnownWarpsVisiting(const SectorVisitor& visit) {
    KnownWarps known = ReadKnownWarps();
    ForEachSector(visit);
    return known;
  }
  // ForEachSector, ReadKnownWarpsVisiting and ReadAll reading only the facts `wanted` of
  // each sector where the kind can (SectorFacts): what a command needs of 20,000 sectors
  // costs less than all they hold.
  virtual void ForEachSectorOf(const SectorFacts& wanted, const SectorVisitor& visit) {
    static_cast<void>(wanted);
    ForEachSector(visit);
  }
  virtual KnownWarps ReadKnownWarpsVisitingOf(const SectorFacts& wanted,
                                              const SectorVisitor& visit) {
    static_cast<void>(wanted);
    return ReadKnownWarpsVisiting(visit);
  }
  virtual std::vector<SectorView> ReadAllOf(const SectorFacts& wanted);

  // ReadKnownWarps with every sector's port beside it (sector n at n - 1), from one read
  // where the kind can: what a search for the nearest ports needs.
  struct WarpsAndPorts {
    KnownWarps Known;
    std::vector<SectorPort> Ports;
  };
  virtual WarpsAndPorts ReadKnownWarpsAndPorts();
  // Writes the sectors as the views say, each over what the file holds of it; a view that
  // changes nothing writes nothing. The database is open for Write (else std::logic_error);
  // a view the kind cannot hold (a sector out of range, a class, name or warp it has no
  // room for, facts of another kind) is std::invalid_argument or std::out_of_range, before
  // anything is written. Returns how many sectors changed in the file.
  virtual int WriteSectors(std::span<const SectorView> sectors) = 0;
  // The player's sector as the capture analysis keeps it from the last prompt of a log; none
  // before any prompt, and none for a classic file, which has no place for it.
  virtual std::optional<PlayerSector> CurrentSector() { return std::nullopt; }
  // Lets go of the file and its lock; a failing close is a RuntimeError.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // The classic file's own side, for work that takes its records directly (the capture
  // analysis); nullptr for another kind.
  virtual ClassicMapDatabase* Classic() { return nullptr; }
  // The later game's SQLite map, for its store (the capture analysis's batches, the newest
  // game time, the player's sector); nullptr for another kind.
  virtual SqliteMapDatabase* Sqlite() { return nullptr; }

 protected:
  MapDatabase(MapChoice choice, DatabaseAccess access)
      : choice_(std::move(choice)), access_(access) {}

 private:
  MapChoice choice_;
  DatabaseAccess access_;
};

enum class OpenResult {
  Opened,
  NotInCatalogue,  // no database of the catalogue has that name
  InUse,           // another program kept the catalogue or the database locked
};

struct OpenedMap {
  OpenResult Result = OpenResult::InUse;
  std::unique_ptr<MapDatabase> Database;  // when Opened
};

// Opens the chosen database, of its kind, under a shared lock for Read or an exclusive one
// for Write; a .db file is opened read-only for Read and read-write for Write, and takes
// SQLite's own locks per batch (its readers never wait). A file that cannot be opened is a
// RuntimeError; a missing one is run-time error 2 and is never created.
OpenedMap OpenMapDatabase(const MapChoice& choice, DatabaseAccess access,
                          const LockWait& wait = {});
// A database file by its path; the catalogue is not read.
OpenedMap OpenMapFile(const std::string& path, DatabaseAccess access, const LockWait& wait = {});
// The database of the catalogue called `name` (as the catalogue stores names): the
// catalogue is read under its shared lock, then the database's file opened under its own.
OpenedMap OpenMapNamed(std::string_view name, DatabaseAccess access, const LockWait& wait = {});
// OpenMapDatabase for a program that gives up on a lock held elsewhere with an error: a
// file another program kept locked through the wait is run-time error 33 on that file.
std::unique_ptr<MapDatabase> OpenMapDatabaseOrThrow(const MapChoice& choice, DatabaseAccess access,
                                                    const LockWait& wait = {});

}  // namespace quarnel
