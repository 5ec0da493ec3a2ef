// A map of the later game in an SQLite file (the tables: sqlite_map_schema.h): opened to
// read or to write, or created new; written in batches, one transaction each, so a kill at
// any moment leaves the last committed batch; read a sector, all sectors, the counts and
// every known warp. WAL lets readers go on while a writer commits; a writer waits for
// another writer up to the busy timeout. Every fact carries where it was seen (a log, a
// line, a game time) and never the machine's clock, so applying the same operations again
// leaves the same data.
//
//   SqliteMapStore map = SqliteMapStore::Create("alpha.db", 5000);
//   map.BeginBatch();
//   map.SetComplete(190, {39, 79, 199}, WarpSource::kDisplay, at);
//   map.CommitBatch();
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "database/sector_view.h"

namespace quarnel::sqlite_map {

class Connection;
class Statements;

// The map's own values (KnownState, SeenAt, Fighters, DisplayLine, ProductReport,
// DensityScan, MapStats, KnownWarps) are the front door's (sector_view.h). A SeenAt with an
// empty Log is nowhere: the file keeps no place for it.

inline constexpr int kMaxSectors = 65535;

enum class WarpSource { kDisplay, kDump, kPlot, kImport };

// What a sector's display shows besides its port and warps; a later display replaces all.
struct DisplayFacts {
  std::string Region;  // the "in" text
  std::string Beacon;
  std::optional<Fighters> SectorFighters;
  std::optional<std::int64_t> Mines;
  std::optional<int> NavHaz;  // percent
  std::vector<DisplayLine> Lines;
  friend bool operator==(const DisplayFacts&, const DisplayFacts&) = default;
};

struct PortFacts {
  std::string Name;          // "" when only a dump named its class
  std::optional<int> Class;  // 0 to 9
  std::string Pattern;       // "BSB": B buys, S sells; "" unknown
  bool StarDock = false;
  friend bool operator==(const PortFacts&, const PortFacts&) = default;
};

struct StoredWarp {
  int From = 0;
  int To = 0;
  WarpSource Source = WarpSource::kDisplay;
  friend bool operator==(const StoredWarp&, const StoredWarp&) = default;
};

// One sector with everything the file knows of it.
struct StoredSector {
  int Number = 0;
  KnownState State = KnownState::Unknown;
  std::optional<SeenAt> LastSeen;
  DisplayFacts Display;
  std::optional<SeenAt> DisplayAt;
  std::optional<PortFacts> Port;
  std::optional<SeenAt> PortAt;
  std::array<std::optional<ProductReport>, kProducts> Reports;
  std::optional<DensityScan> Density;
  std::optional<SeenAt> DensityAt;
  std::vector<StoredWarp> Warps;  // in their order
  friend bool operator==(const StoredSector&, const StoredSector&) = default;
};

struct CurrentSector {
  int Sector = 0;
  std::string Log;
  std::int64_t Line = 0;
  friend bool operator==(const CurrentSector&, const CurrentSector&) = default;
};

// What a writer that keeps a copy of a sector changed of the sector's own row between two
// commits, for SetSectorRow to write in one statement: each part given is written as its
// own call would write it, and nothing else of the row.
struct SectorRowChanges {
  bool Complete = false;                  // SetComplete's state, without the warps (SetWarps)
  const SeenAt* Seen = nullptr;           // MarkSeen
  const DisplayFacts* Display = nullptr;  // SetDisplay, without the lines (SetDisplayLines)
  const SeenAt* DisplayAt = nullptr;
  const std::optional<PortFacts>* Port = nullptr;  // SetPort
  const SeenAt* PortAt = nullptr;
  const DensityScan* Density = nullptr;  // SetDensity's figures (its MarkSeen: Seen)
  const SeenAt* DensityAt = nullptr;
};

enum class StoreAccess { kRead, kWrite };

inline constexpr int kDefaultBusyTimeoutMs = 5000;

class SqliteMapStore {
 public:
  // Opens an existing map file. A file that is no SQLite database, an SQLite database that
  // is not a map of this program, or a map of a newer layout is run-time error 13, a
  // missing file error 2. Opened to write, an older layout is brought up to date; opened to
  // read, it is read as it is (what it lacks empty) and the file is left unchanged.
  static SqliteMapStore Open(const std::string& path, StoreAccess access,
                             int busy_timeout_ms = kDefaultBusyTimeoutMs);
  // A new map file of `sectors` sectors (0 to 65,535), open to write. An existing file is
  // refused (error 5) and left as it was; a failed creation leaves no file behind.
  static SqliteMapStore Create(const std::string& path, int sectors,
                               int busy_timeout_ms = kDefaultBusyTimeoutMs);

  SqliteMapStore(SqliteMapStore&&) noexcept;
  SqliteMapStore& operator=(SqliteMapStore&&) noexcept;
  // An open batch is rolled back.
  ~SqliteMapStore();

  const std::string& Path() const;
  // The open connection, for queries of the file's own tables that the store has no call
  // for (the sqlite3 shell's kind).
  Connection& connection() { return *connection_; }

  // A batch of writes: every operation below stands between BeginBatch and CommitBatch
  // (else std::logic_error, as is a batch of a map opened to read), and nothing of the batch is in
  // the file before CommitBatch. A failing operation rolls the whole batch back before it throws.
  void BeginBatch();
  // BeginBatch without waiting: false, and no batch, while another writer holds the map.
  bool TryBeginBatch();
  void CommitBatch();
  void RollbackBatch();
  bool InBatch() const { return in_batch_; }

  // Sector numbers are 1 to 65,535 (else std::out_of_range); a sector beyond the universe
  // grows it, as does every warp's far end.

  // The sector is complete with exactly these warps, in this order: every warp known out
  // of it before, plot steps included, is replaced.
  void SetComplete(int sector, std::span<const int> warps, WarpSource source, const SeenAt& at);
  // SetComplete's warp rows alone, its state left as it is (for SetSectorRow).
  void SetWarps(int sector, std::span<const int> warps, WarpSource source);
  // Every warp out of the sector now learned from `source`: the same list given again by
  // another kind of screen, for a writer that knows the rows are that list.
  void SetWarpSource(int sector, WarpSource source);
  // Seen: unknown becomes seen; a complete sector stays complete. Records where.
  void MarkSeen(int sector, const SeenAt& at);
  // A course plot's step: both ends seen, and the warp added as learned from a plot unless
  // `from` is complete (its warps are known) or already has it.
  void AddPlotStep(int from, int to, const SeenAt& at);
  // The display's region, beacon, hazards and other keyed lines, replacing the last ones.
  void SetDisplay(int sector, const DisplayFacts& display, const SeenAt& at);
  // SetDisplay's lines alone (for SetSectorRow).
  void SetDisplayLines(int sector, std::span<const DisplayLine> lines);
  // The parts of a sector's row that `changes` gives, in one statement; a fact without
  // where it was seen is std::invalid_argument.
  void SetSectorRow(int sector, const SectorRowChanges& changes);
  // The port as a display shows it, replacing what was known; nullopt: no port (gone).
  void SetPort(int sector, const std::optional<PortFacts>& port, const SeenAt& at);
  // A port dump's class and pattern, only where the class is not yet known; the sector is
  // seen there either way, as a dump lists only ports its player has seen.
  void SetPortClassIfUnknown(int sector, int port_class, const std::string& pattern,
                             const SeenAt& at);
  // Product 0 to 2 (else std::out_of_range). A report is made at its port: the sector is
  // seen where the report was.
  void SetPortReport(int sector, int product, const ProductReport& report);
  // A density scan: the sector seen, with its figures.
  void SetDensity(int sector, const DensityScan& figures, const SeenAt& at);
  void SetCurrentSector(int sector, const std::string& log, std::int64_t line);
  void SetNewestTime(const std::string& game_time);
  // The universe is at least `sectors` (0 to 65,535); it never shrinks.
  void GrowUniverse(int sectors);

  // What the file holds as of its last committed batch (or the open batch's own writes).
  int SectorCount();
  // Sector 1 to SectorCount(); std::out_of_range for any other.
  StoredSector ReadSector(int sector);
  // Every sector in order with the facts wanted, the others left empty, in one snapshot:
  // each is handed to `visit` as it is read, the store's until the call returns, so the
  // whole map is never held. The store's reads are busy meanwhile: `visit` reads no more of
  // it.
  void ForEachSector(const SectorFacts& wanted, const std::function<void(StoredSector&)>& visit);
  // Every sector, sector n at n - 1.
  std::vector<StoredSector> ReadAll();
  // The universe, the sectors complete and seen, and the ports of each class among the
  // complete sectors, as the classic map counts them.
  MapStats Counts();
  // Every warp row, by from_sector and then in each sector's order.
  std::vector<StoredWarp> AllWarps();
  // Every sector's state and every warp row in one snapshot, plot steps marked PlotOnly:
  // the known graph without reading the sectors' other facts.
  KnownWarps ReadKnownWarps();
  // The same, and every sector with the facts wanted as ForEachSector hands them, in one
  // snapshot.
  KnownWarps ReadKnownWarps(const SectorFacts& wanted,
                            const std::function<void(StoredSector&)>& visit);
  std::optional<CurrentSector> Current();
  std::string NewestTime();
  // The whole map as of its last commit, as the bytes of a file of its own: what a file
  // deleted while it was open is written back from.
  std::vector<std::uint8_t> Serialized();

 private:
  SqliteMapStore(std::unique_ptr<Connection> connection, StoreAccess access);
  void RequireBatch() const;
  void EnsureSector(int sector);
  template <typename Write>
  void Guarded(Write write);

  std::unique_ptr<Connection> connection_;
  StoreAccess access_;
  std::unique_ptr<Statements> statements_;
  bool in_batch_ = false;
  int universe_ = 0;  // as of the batch's start and its own growth
};

}  // namespace quarnel::sqlite_map
