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
// database_file_store.h) on map->Classic()->file().
#pragma once

#include <array>
#include <cstdint>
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

namespace quarnel {

// What is known of a sector, in the same three words for every kind of map: nothing; its
// display without its warps ("seen"); its warps ("complete").
enum class KnownState { Unknown, Seen, Complete };
// "unknown", "seen" or "complete".
std::string_view KnownStateName(KnownState state);

// Port classes 0 to 9; the classic game has 0 to 3.
inline constexpr int kPortClasses = 10;

// One product's line of a port report.
struct ProductReport {
  bool Buying = false;  // else selling
  int Quantity = 0;
  int Percent = 0;  // of the port's maximum
  friend bool operator==(const ProductReport&, const ProductReport&) = default;
};

// A keyed line of the sector's last display ("Planets", "Fighters", ...), its continuation
// lines joined to it.
struct DisplayLine {
  std::string Key;
  std::string Text;
  friend bool operator==(const DisplayLine&, const DisplayLine&) = default;
};

// Where a fact was last seen: the log, its line (from 1), and the last game time the log
// showed before it (empty when it showed none).
struct SeenAt {
  std::string Log;
  long Line = 0;
  std::string GameTime;
  friend bool operator==(const SeenAt&, const SeenAt&) = default;
};

// A density scan's figures for the sector.
struct DensityScan {
  int Density = 0;
  int WarpCount = 0;
  int NavHaz = 0;  // percent
  bool Anomaly = false;
  friend bool operator==(const DensityScan&, const DensityScan&) = default;
};

// What a map of the later game knows of a sector beyond what every kind knows. Products
// are in the game's order: fuel ore, organics, equipment.
struct LaterSectorFacts {
  std::string Beacon;
  std::string PortPattern;  // a letter a product, B buys and S sells ("BSB"); empty unknown
  bool StarDock = false;
  std::array<std::optional<ProductReport>, 3> Report;
  std::vector<int> PlottedWarps;  // warps out learned only from course plots
  std::vector<DisplayLine> Lines;
  std::optional<DensityScan> Density;
  std::optional<SeenAt> Seen;
  friend bool operator==(const LaterSectorFacts&, const LaterSectorFacts&) = default;
};

// One sector as a map holds it, in no file's layout. Texts are as the file stores them
// (code page 437 for the classic file), trailing spaces removed.
struct SectorView {
  int Sector = 0;  // 1 to the sector count
  KnownState State = KnownState::Unknown;
  std::optional<int> PortClass;           // 0 to 9; none for no port or nothing known
  std::string PortName;                   // "None" where the classic display said so; empty unknown
  std::vector<int> Warps;                 // as the display gave them, none below 1
  std::optional<LaterSectorFacts> Later;  // never for a classic file

  // A port of a known class with its name read.
  bool HasPort() const { return PortClass.has_value() && !PortName.empty(); }
  friend bool operator==(const SectorView&, const SectorView&) = default;
};

// The statistics of a map, counted by its kind's rule.
struct MapStats {
  int Sectors = 0;                                        // in the universe
  std::array<std::int32_t, kPortClasses> PortsOfClass{};  // complete sectors with such a port
  std::int32_t PortsTotal = 0;
  std::int32_t Complete = 0;
  std::int32_t Seen = 0;
  std::int32_t Unknown() const { return Sectors - Complete - Seen; }
  friend bool operator==(const MapStats&, const MapStats&) = default;
};

// The summary panel's figures of the statistics: classes 0 to 3.
DatabaseStats SummaryStatsOf(const MapStats& stats);

// The known graph's input: every sector's state and the warps known out of it, all
// sectors' warps in one block, as a graph of 20,000 sectors wants them. The warps are as
// the file holds them: one past the sector count, back to the sector itself or given twice
// is the graph's to drop.
struct KnownWarps {
  std::vector<KnownState> States;   // sector n at n - 1
  std::vector<std::int32_t> Start;  // sector n's warps stand from Start[n - 1] to Start[n]
  std::vector<std::int32_t> Warps;
  // Beside Warps, 1 for a warp learned only from a course plot; empty when none was.
  std::vector<std::uint8_t> PlotOnly;

  int SectorCount() const { return static_cast<int>(States.size()); }
  // Sector n's warps, 1 <= n <= SectorCount().
  std::span<const std::int32_t> WarpsOf(int sector) const;
  bool IsPlotOnly(std::size_t warp_index) const {
    return warp_index < PlotOnly.size() && PlotOnly[warp_index] != 0;
  }
};

// The warps known from the views: all warps of a complete sector, and the plotted ones of
// any sector (marked PlotOnly unless the display gave them too).
KnownWarps KnownWarpsOf(std::span<const SectorView> sectors);

class ClassicMapDatabase;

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

  // The sectors of its universe: 4000 for a classic file.
  virtual int SectorCount() const = 0;
  // Sector n, 1 to SectorCount(); std::out_of_range for any other number.
  virtual SectorView ReadSector(int sector) = 0;
  // Every sector, sector n at n - 1.
  virtual std::vector<SectorView> ReadAll() = 0;
  virtual MapStats Stats() = 0;
  virtual KnownWarps ReadKnownWarps() = 0;
  // Writes the sectors as the views say, each over what the file holds of it; a view that
  // changes nothing writes nothing. The database is open for Write (else std::logic_error);
  // a view the kind cannot hold (a sector out of range, a class, name or warp it has no
  // room for, facts of another kind) is std::invalid_argument or std::out_of_range, before
  // anything is written. Returns how many sectors changed in the file.
  virtual int WriteSectors(std::span<const SectorView> sectors) = 0;
  // Lets go of the file and its lock; a failing close is a RuntimeError.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // The classic file's own side, for work that takes its records directly (the capture
  // analysis); nullptr for another kind.
  virtual ClassicMapDatabase* Classic() { return nullptr; }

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
// for Write. A file that cannot be opened is a RuntimeError.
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
