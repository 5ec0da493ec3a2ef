/*
 * Reads and writes a map's SQLite file through one connection and a set of shared statements. Open
 * and Create check or build the layout before a store exists; writes then need BeginBatch, pass
 * through Guarded and end with CommitBatch, and a failed write undoes the whole batch. Within a
 * batch universe_ mirrors the stored universe, and EnsureSector grows it together with the sector
 * rows, so that rows run from 1 to the universe without a gap. Reads of several statements share a
 * ReadSnapshot, and rows that break these rules are reported as a damaged file.
 */
#include "database/sqlite_map_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "database/sqlite_connection.h"
#include "database/sqlite_map_schema.h"
#include "platform/runtime_error.h"

namespace quarnel::sqlite_map {

namespace {

// The position in the list is the enum's numeric value, used both to write and to parse, so the
// order must follow KnownState. The words must also match the CHECK on the state column.
constexpr std::string_view kStateNames[] = {"unknown", "seen", "complete"};
constexpr std::string_view kSourceNames[] = {"display", "dump", "plot", "import"};

// The value indexes the table directly with no range test, so it has to be one of the named
// enumerators.
template <typename Enum, std::size_t N>
std::string_view NameOf(const std::string_view (&names)[N], Enum value) {
  return names[static_cast<std::size_t>(value)];
}

[[noreturn]] void ThrowDamaged(const std::string& file) {
  throw RuntimeError(kInvalidData, "Damaged map database", file);
}

// The reverse of NameOf, by exact match. A word outside the table can't have come from this store,
// so it counts as a damaged file and not as an unknown state or source.
template <typename Enum, std::size_t N>
Enum Parse(const std::string_view (&names)[N], std::string_view text, const std::string& file) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == text) return static_cast<Enum>(i);
  ThrowDamaged(file);
}

// Sector 0 is refused although a universe of 0 sectors is allowed: numbering starts at 1, and a
// universe of 0 just has no rows.
void CheckSector(int sector) {
  if (sector < 1 || sector > kMaxSectors)
    throw std::out_of_range("sector " + std::to_string(sector) + " is not 1 to 65535");
}

// An empty pattern passes and means that none is known. "BSB" passes, "BS" fails on its length and
// "BXB" on its letters, the same rule as the GLOB in the table but reported as a bad argument.
void CheckPattern(const std::string& pattern) {
  const bool letters =
      std::all_of(pattern.begin(), pattern.end(), [](char c) { return c == 'B' || c == 'S'; });
  if (!letters || (!pattern.empty() && pattern.size() != kProducts))
    throw std::invalid_argument("port pattern \"" + pattern + "\" is not three of B and S");
}

void CheckClass(const std::optional<int>& port_class) {
  if (port_class && (*port_class < 0 || *port_class >= kPortClasses))
    throw std::out_of_range("port class " + std::to_string(*port_class) + " is not 0 to 9");
}

// The columns of a sector row, in the order kSectorColumns names them.
enum Column : int {
  // Result columns count from 0, while the parameters bound in the statements count from 1.
  kNumber,
  kState,
  kRegion,
  kBeacon,
  kPortName,
  kPortClass,
  kPortPattern,
  kStarDock,
  kFighters,
  kFightersOwner,
  kFightersMode,
  kMines,
  kNavHaz,
  // Each log, line and time must stay next to one another in this order: SeenAtOf is given the
  // log's column and reads the two after it.
  kSeenLog,
  kSeenLine,
  kSeenTime,
  kDisplayLog,
  kDisplayLine,
  kDisplayTime,
  kPortLog,
  kPortLine,
  kPortTime,
  kDensity,
  kDensityWarps,
  kDensityNavHaz,
  kAnomaly,
  kDensityLog,
  kDensityLine,
  kDensityTime,
};

// Each column and the part of the facts it belongs to (none: always read).
struct SectorColumn {
  std::string_view Name;
  bool SectorFacts::*Part;
};
// The three places (seen, display, port) fall under Rest and not under the facts they describe. A
// read that wants Ports alone gets the port but no PortAt.
constexpr SectorColumn kSectorColumns[] = {
    {"number", nullptr},
    {"state", nullptr},
    {"region", &SectorFacts::Rest},
    {"beacon", &SectorFacts::Rest},
    {"port_name", &SectorFacts::Ports},
    {"port_class", &SectorFacts::Ports},
    {"port_pattern", &SectorFacts::Ports},
    {"stardock", &SectorFacts::Ports},
    {"fighters", &SectorFacts::Hazards},
    {"fighters_owner", &SectorFacts::Hazards},
    {"fighters_mode", &SectorFacts::Hazards},
    {"mines", &SectorFacts::Hazards},
    {"navhaz", &SectorFacts::Hazards},
    {"seen_log", &SectorFacts::Rest},
    {"seen_line", &SectorFacts::Rest},
    {"seen_time", &SectorFacts::Rest},
    {"display_log", &SectorFacts::Rest},
    {"display_line", &SectorFacts::Rest},
    {"display_time", &SectorFacts::Rest},
    {"port_log", &SectorFacts::Rest},
    {"port_line", &SectorFacts::Rest},
    {"port_time", &SectorFacts::Rest},
    {"density", &SectorFacts::Rest},
    {"density_warps", &SectorFacts::Rest},
    {"density_navhaz", &SectorFacts::Rest},
    {"anomaly", &SectorFacts::Rest},
    {"density_log", &SectorFacts::Rest},
    {"density_line", &SectorFacts::Rest},
    {"density_time", &SectorFacts::Rest},
};
// Catches a column added to the enum or to the table alone. It compares counts, so two entries
// swapped in one of them would still build.
static_assert(std::size(kSectorColumns) == kDensityTime + 1);

// The sectors' columns of the facts wanted, NULL in place of the others: a column left out
// is never decoded, and a row reads the same way whatever was asked.
std::string SectorSelect(const SectorFacts& wanted) {
  std::string sql = "SELECT ";
  for (const SectorColumn& column : kSectorColumns) {
    // "SELECT " is 7 characters long, so the first column gets no comma before it. With just Ports
    // wanted, the text starts "SELECT number, state, NULL, NULL, port_name, port_class".
    if (sql.size() > 7) sql += ", ";
    sql += column.Part == nullptr || wanted.*column.Part ? column.Name : "NULL";
  }
  return sql + " FROM sectors ";
}

// Keeps a stored 0 apart from nothing known: a NavHaz of 0 percent is a figure, a NULL is none.
std::optional<int> OptionalInt32(const Statement& row, int column) {
  if (row.IsNull(column)) return std::nullopt;
  return row.Int32(column);
}

// The log's name alone decides whether there is a place, matching BindAt, which writes all three
// columns as NULL when the log is empty.
std::optional<SeenAt> SeenAtOf(const Statement& row, int log_column) {
  if (row.IsNull(log_column)) return std::nullopt;
  return SeenAt{row.Text(log_column), row.Int(log_column + 1), row.Text(log_column + 2)};
}

// Binds a SeenAt to three parameters from `first` on; one of no log is nowhere (NULL).
void BindAt(Statement& statement, int first, const SeenAt& at) {
  if (at.Log.empty()) {
    statement.BindNull(first).BindNull(first + 1).BindNull(first + 2);
    return;
  }
  statement.BindTextOrNull(first, at.Log)
      .Bind(first + 1, std::int64_t{at.Line})
      .BindTextOrNull(first + 2, at.GameTime);
}

// Builds what the sector's own row can give; warps, lines and reports come from other tables and
// are added by the callers. Columns that SectorSelect replaced by NULL read as facts not known, so
// a caller can't tell "not asked for" from "not known" by the result.
StoredSector SectorOf(const Statement& row, const std::string& file) {
  StoredSector sector;
  sector.Number = row.Int32(kNumber);
  sector.State = Parse<KnownState>(kStateNames, row.Text(kState), file);
  sector.LastSeen = SeenAtOf(row, kSeenLog);
  sector.Display.Region = row.Text(kRegion);
  sector.Display.Beacon = row.Text(kBeacon);
  if (!row.IsNull(kFighters))
    sector.Display.SectorFighters =
        Fighters{row.Int(kFighters), row.Text(kFightersOwner), row.Text(kFightersMode)};
  if (!row.IsNull(kMines)) sector.Display.Mines = row.Int(kMines);
  sector.Display.NavHaz = OptionalInt32(row, kNavHaz);
  sector.DisplayAt = SeenAtOf(row, kDisplayLog);
  // Either column is enough, since SetPortClassIfUnknown can store a class for a port whose name
  // was never seen. A StarDock flag with neither gives no port.
  if (!row.IsNull(kPortName) || !row.IsNull(kPortClass)) {
    // A class outside 0 to 9 would index the tables of every class.
    const std::optional<int> port_class = OptionalInt32(row, kPortClass);
    if (port_class && (*port_class < 0 || *port_class >= kPortClasses)) ThrowDamaged(file);
    sector.Port =
        PortFacts{row.Text(kPortName), port_class, row.Text(kPortPattern), row.Int(kStarDock) != 0};
  }
  sector.PortAt = SeenAtOf(row, kPortLog);
  // The density column stands for the whole scan, as SetDensity writes its figures together.
  if (!row.IsNull(kDensity))
    sector.Density = DensityScan{row.Int32(kDensity), row.Int32(kDensityWarps),
                                 row.Int32(kDensityNavHaz), row.Int(kAnomaly) != 0};
  sector.DensityAt = SeenAtOf(row, kDensityLog);
  return sector;
}

// A warp row (from_sector, to_sector, source, position) and its place in its sector's order.
struct WarpRow {
  StoredWarp Warp;
  std::int64_t Position = 0;
};

// Fits the statements that select from, to, source and position in this order. The stored_warps
// statement has another order, because StoredRowsAre expects the position in column 1.
WarpRow WarpOf(const Statement& row, const std::string& file) {
  return {{row.Int32(0), row.Int32(1), Parse<WarpSource>(kSourceNames, row.TextView(2), file)},
          row.Int(3)};
}

// The warp rows come by sector in the table's key order (to_sector): each sector's run is
// put in its stored order here, which costs less than SQLite's sort of the whole table.
void SortRun(std::vector<WarpRow>& rows, std::size_t from) {
  // A display listing 7, 3, 9 is stored at positions 0, 1, 2 but comes in key order as 3, 7, 9
  // with positions 1, 0, 2; sorting by position gives 7, 3, 9 again.
  const auto by_position = [](const WarpRow& a, const WarpRow& b) {
    return a.Position < b.Position;
  };
  const auto begin = rows.begin() + static_cast<std::ptrdiff_t>(from);
  // Sorts from the run's start to the end of the vector, so the rows of the next sector must not
  // have been added yet. An empty run is fine.
  if (!std::is_sorted(begin, rows.end(), by_position)) std::sort(begin, rows.end(), by_position);
}

// The sector a child row belongs to, among `count` read in order; a row of a sector that is
// not there is a damaged file.
std::size_t IndexOf(std::int64_t sector, std::size_t count, const std::string& file) {
  // Sector 1 is index 0. With a count of 0, whatever row turns up is damage.
  if (sector < 1 || static_cast<std::size_t>(sector) > count) ThrowDamaged(file);
  return static_cast<std::size_t>(sector - 1);
}

void CheckOurs(Connection& connection) {
  if (connection.QueryInt("PRAGMA application_id") != kApplicationId)
    throw RuntimeError(kInvalidData, "Not a map database of this program", connection.file());
}

// Brings a file of an older layout (0: a new, empty file) up to date, all in one
// transaction.
void Migrate(Connection& connection) {
  // The write lock is taken before the version is read. If another program brought the file up to
  // date in the meantime, the version read here is already the current one and no step runs twice.
  connection.Exec("BEGIN IMMEDIATE");
  try {
    const std::int64_t from = connection.QueryInt("PRAGMA user_version");
    for (const Migration& step : Migrations())
      if (step.Version > from) connection.Exec(step.Sql);
    // Both header numbers belong to the transaction, so a failed migration leaves the old version
    // together with the old tables.
    connection.Exec("PRAGMA application_id = " + std::to_string(kApplicationId));
    connection.Exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    connection.Exec("COMMIT");
  } catch (...) {
    // SQLite may have rolled back by itself, and then ROLLBACK fails. That error is dropped so
    // that the rethrow below reports the one that stopped the migration.
    try {
      connection.Exec("ROLLBACK");
    } catch (const RuntimeError&) {
    }
    throw;
  }
}

// Four outcomes: a newer file is refused, a current one is taken as it is, an older one is
// migrated for a writer, and for a reader it is shown as the current layout or refused. Layout 1
// can be shown; a file of version 0 has no tables to show.
void CheckLayout(Connection& connection, StoreAccess access) {
  const std::int64_t version = connection.QueryInt("PRAGMA user_version");
  if (version > kSchemaVersion)
    throw RuntimeError(kInvalidData, "Map database made by a newer version of the program",
                       connection.file());
  if (version == kSchemaVersion) return;
  if (access == StoreAccess::kWrite) {
    Migrate(connection);
    return;
  }
  // A reader never writes: it reads the older layout as it is, where it can.
  const std::string_view read_as = ReadAsCurrentSql(version);
  if (read_as.empty())
    throw RuntimeError(kInvalidData, "Map database of an older layout: open it to write once",
                       connection.file());
  // Temporary objects live in the connection's own database, so this works although the file
  // itself is open to read only. An unqualified table name finds them before the file's tables.
  connection.Exec(read_as);
}

// WAL, so that readers never wait for the writer, and with it synchronous NORMAL: the log
// is synced at checkpoints rather than at every commit. Under WAL that is safe against
// corruption: a power cut can lose the last batches committed, never leave a damaged or
// half-written one, and a second analysis of the same logs writes them again.
void SetWriteMode(Connection& connection) {
  // The journal mode is kept in the file, while synchronous belongs to the connection and has to
  // be set at each open. Neither can be changed inside a transaction, so this runs before Migrate
  // begins one.
  connection.Exec("PRAGMA journal_mode = WAL");
  connection.Exec("PRAGMA synchronous = NORMAL");
}

void RemoveFiles(const std::string& path) {
  // Takes the side files too, since a log left behind could be picked up by a later database of
  // the same name. A file that isn't there is no error here.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

}  // namespace

// Every statement the store runs, prepared once per open file.
class Statements {
 public:
  // Comparisons use IS NOT because <> with a NULL is never true, and a fact going from unknown to
  // known would be missed. Those conditions leave a row untouched when it already holds the same
  // facts. In add_plot_warp the next position is the highest plus one, or 0 for a sector's first
  // warp, and a complete sector takes no plot step. In set_row a complete flag outranks a seen
  // flag, and a seen flag raises just an unknown state.
  explicit Statements(const Connection& c)
      : universe(c, "SELECT universe FROM meta"),
        set_universe(c, "UPDATE meta SET universe = ?1"),
        add_sectors(c,
                    "WITH RECURSIVE n(x) AS (SELECT ?1 UNION ALL SELECT x + 1 FROM n WHERE x < ?2) "
                    "INSERT INTO sectors (number) SELECT x FROM n"),
        mark_seen(
            c,
            "UPDATE sectors SET state = CASE state WHEN 'unknown' THEN 'seen' ELSE state END, "
            "seen_log = ?2, seen_line = ?3, seen_time = ?4 WHERE number = ?1 AND (state = "
            "'unknown' "
            "OR seen_log IS NOT ?2 OR seen_line IS NOT ?3 OR seen_time IS NOT ?4)"),
        mark_complete(c,
                      "UPDATE sectors SET state = 'complete', seen_log = ?2, seen_line = ?3, "
                      "seen_time = ?4 WHERE number = ?1 AND (state <> 'complete' OR "
                      "seen_log IS NOT ?2 OR seen_line IS NOT ?3 OR seen_time IS NOT ?4)"),
        clear_warps(c, "DELETE FROM warps WHERE from_sector = ?1"),
        add_warp(c,
                 "INSERT OR IGNORE INTO warps (from_sector, to_sector, position, source) "
                 "VALUES (?1, ?2, ?3, ?4)"),
        add_plot_warp(c,
                      "INSERT OR IGNORE INTO warps (from_sector, to_sector, position, source) "
                      "SELECT ?1, ?2, (SELECT coalesce(max(position) + 1, 0) FROM warps "
                      "WHERE from_sector = ?1), 'plot' "
                      "WHERE (SELECT state FROM sectors WHERE number = ?1) <> 'complete'"),
        set_display(
            c,
            "UPDATE sectors SET region = ?2, beacon = ?3, fighters = ?4, "
            "fighters_owner = ?5, fighters_mode = ?6, mines = ?7, navhaz = ?8, "
            "display_log = ?9, display_line = ?10, display_time = ?11 WHERE number = ?1 AND "
            "(region IS NOT ?2 OR beacon IS NOT ?3 OR fighters IS NOT ?4 OR "
            "fighters_owner IS NOT ?5 OR fighters_mode IS NOT ?6 OR mines IS NOT ?7 OR "
            "navhaz IS NOT ?8 OR display_log IS NOT ?9 OR display_line IS NOT ?10 OR "
            "display_time IS NOT ?11)"),
        clear_lines(c, "DELETE FROM sector_lines WHERE sector = ?1"),
        add_line(c,
                 "INSERT INTO sector_lines (sector, position, key, text) VALUES (?1, ?2, ?3, ?4)"),
        set_port(
            c,
            "UPDATE sectors SET port_name = ?2, port_class = ?3, port_pattern = ?4, "
            "stardock = ?5, port_log = ?6, port_line = ?7, port_time = ?8 WHERE number = ?1 AND "
            "(port_name IS NOT ?2 OR port_class IS NOT ?3 OR port_pattern IS NOT ?4 OR "
            "stardock IS NOT ?5 OR port_log IS NOT ?6 OR port_line IS NOT ?7 OR "
            "port_time IS NOT ?8)"),
        set_port_class(c,
                       "UPDATE sectors SET port_class = ?2, port_pattern = ?3, port_log = ?4, "
                       "port_line = ?5, port_time = ?6 WHERE number = ?1 AND port_class IS NULL"),
        set_report(
            c,
            "INSERT OR REPLACE INTO port_reports (sector, product, buying, quantity, "
            "percent, seen_log, seen_line, seen_time) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
        set_density(c,
                    "UPDATE sectors SET density = ?2, density_warps = ?3, density_navhaz = ?4, "
                    "anomaly = ?5, density_log = ?6, density_line = ?7, density_time = ?8 "
                    "WHERE number = ?1 AND (density IS NOT ?2 OR density_warps IS NOT ?3 OR "
                    "density_navhaz IS NOT ?4 OR anomaly IS NOT ?5 OR density_log IS NOT ?6 OR "
                    "density_line IS NOT ?7 OR density_time IS NOT ?8)"),
        set_warp_source(c, "UPDATE warps SET source = ?2 WHERE from_sector = ?1"),
        // Each part of the row written only when its flag is set, as its own statement
        // would write it.
        set_row(c,
                "UPDATE sectors SET "
                "state = CASE WHEN ?2 THEN 'complete' WHEN ?3 AND state = 'unknown' THEN 'seen' "
                "ELSE state END, seen_log = iif(?3, ?4, seen_log), "
                "seen_line = iif(?3, ?5, seen_line), seen_time = iif(?3, ?6, seen_time), "
                "region = iif(?7, ?8, region), beacon = iif(?7, ?9, beacon), "
                "fighters = iif(?7, ?10, fighters), fighters_owner = iif(?7, ?11, fighters_owner), "
                "fighters_mode = iif(?7, ?12, fighters_mode), mines = iif(?7, ?13, mines), "
                "navhaz = iif(?7, ?14, navhaz), display_log = iif(?7, ?15, display_log), "
                "display_line = iif(?7, ?16, display_line), "
                "display_time = iif(?7, ?17, display_time), "
                "port_name = iif(?18, ?19, port_name), port_class = iif(?18, ?20, port_class), "
                "port_pattern = iif(?18, ?21, port_pattern), stardock = iif(?18, ?22, stardock), "
                "port_log = iif(?18, ?23, port_log), port_line = iif(?18, ?24, port_line), "
                "port_time = iif(?18, ?25, port_time), density = iif(?26, ?27, density), "
                "density_warps = iif(?26, ?28, density_warps), "
                "density_navhaz = iif(?26, ?29, density_navhaz), anomaly = iif(?26, ?30, anomaly), "
                "density_log = iif(?26, ?31, density_log), "
                "density_line = iif(?26, ?32, density_line), "
                "density_time = iif(?26, ?33, density_time) WHERE number = ?1"),
        set_current(c, "UPDATE meta SET current_sector = ?1, current_log = ?2, current_line = ?3"),
        set_newest(c, "UPDATE meta SET newest_time = ?1"),
        sector(c, SectorSelect(SectorFacts::All()) + "WHERE number = ?1"),
        warps_of(c,
                 "SELECT from_sector, to_sector, source, position FROM warps "
                 "WHERE from_sector = ?1 ORDER BY position"),
        stored_warps(c,
                     "SELECT to_sector, position, source FROM warps WHERE from_sector = ?1 "
                     "ORDER BY position"),
        stored_lines(c,
                     "SELECT position, key, text FROM sector_lines WHERE sector = ?1 "
                     "ORDER BY position"),
        all_warps(c,
                  "SELECT from_sector, to_sector, source, position FROM warps "
                  "ORDER BY from_sector"),
        lines_of(c,
                 "SELECT sector, key, text FROM sector_lines WHERE sector = ?1 ORDER BY position"),
        all_lines(c, "SELECT sector, key, text FROM sector_lines ORDER BY sector, position"),
        reports_of(c,
                   "SELECT sector, product, buying, quantity, percent, seen_log, seen_line, "
                   "seen_time FROM port_reports WHERE sector = ?1"),
        all_reports(c,
                    "SELECT sector, product, buying, quantity, percent, seen_log, seen_line, "
                    "seen_time FROM port_reports ORDER BY sector"),
        state_counts(c, "SELECT state, count(*) FROM sectors GROUP BY state"),
        class_counts(c,
                     "SELECT port_class, count(*) FROM sectors WHERE port_class IS NOT NULL "
                     "AND state = 'complete' GROUP BY port_class"),
        states(c, "SELECT number, state FROM sectors ORDER BY number"),
        current(c, "SELECT current_sector, current_log, current_line FROM meta"),
        newest(c, "SELECT newest_time FROM meta") {}

  // Each statement has a single cursor and one set of parameters, shared by the whole store. A
  // method has to reset its query before another use of it, and two reads must not step the same
  // one at once.
  Statement universe, set_universe, add_sectors, mark_seen, mark_complete, clear_warps, add_warp,
      add_plot_warp, set_display, clear_lines, add_line, set_port, set_port_class, set_report,
      set_density, set_warp_source, set_row, set_current, set_newest, sector, warps_of,
      stored_warps, stored_lines, all_warps, lines_of, all_lines, reports_of, all_reports,
      state_counts, class_counts, states, current, newest;
};

namespace {

// A read of several statements sees one committed state: it runs in a read transaction of
// its own unless one is open already (a batch's, which it then reads, or an outer read's).
class ReadSnapshot {
 public:
  // BEGIN takes no lock by itself; the snapshot is fixed by the first read after it. Whether this
  // object owns the transaction is settled before that, so a nested one neither begins nor ends
  // anything.
  explicit ReadSnapshot(Connection& connection)
      : connection_(connection), own_(!connection.InTransaction()) {
    if (own_) connection_.Exec("BEGIN");
  }
  // Ends just the transaction this object began. Committing an outer batch here would store a
  // half-made batch.
  ~ReadSnapshot() {
    if (!own_) return;
    try {
      connection_.Exec("COMMIT");
    } catch (const RuntimeError&) {
      // A read transaction has nothing to keep; a failure to end it leaves nothing behind.
    }
  }
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

 private:
  Connection& connection_;
  bool own_;
};

// The product number is tested before it indexes the reports. A report stored without a place gets
// an empty SeenAt, which BindAt would write as NULLs again.
void AddReport(StoredSector& sector, const Statement& row, const std::string& file) {
  const std::int64_t product = row.Int(1);
  if (product < 0 || product >= kProducts) ThrowDamaged(file);
  sector.Reports[static_cast<std::size_t>(product)] = ProductReport{
      row.Int(2) != 0, row.Int32(3), row.Int32(4), SeenAtOf(row, 5).value_or(SeenAt{})};
}

}  // namespace

// The statements are made on the connection just moved in, so the class must declare connection_
// before statements_: members are initialized in the order of their declaration.
SqliteMapStore::SqliteMapStore(std::unique_ptr<Connection> connection, StoreAccess access)
    : connection_(std::move(connection)),
      access_(access),
      statements_(std::make_unique<Statements>(*connection_)) {}

// Clearing the other store's batch flag hands the open batch over. Otherwise its destructor would
// try to roll back through a connection it no longer has.
SqliteMapStore::SqliteMapStore(SqliteMapStore&& other) noexcept
    : connection_(std::move(other.connection_)),
      access_(other.access_),
      statements_(std::move(other.statements_)),
      in_batch_(std::exchange(other.in_batch_, false)),
      universe_(other.universe_) {}

SqliteMapStore& SqliteMapStore::operator=(SqliteMapStore&& other) noexcept {
  if (this == &other) return *this;
  // The batch of the map given up is not committed, as when the store is destroyed.
  RollbackBatch();
  // The old statements have to go before the next line, which destroys the connection they were
  // prepared on.
  statements_.reset();
  connection_ = std::move(other.connection_);
  access_ = other.access_;
  statements_ = std::move(other.statements_);
  in_batch_ = std::exchange(other.in_batch_, false);
  universe_ = other.universe_;
  return *this;
}

SqliteMapStore::~SqliteMapStore() {
  RollbackBatch();
  // Statements go before the connection they were prepared on.
  statements_.reset();
}

SqliteMapStore SqliteMapStore::Open(const std::string& path, StoreAccess access,
                                    int busy_timeout_ms) {
  const auto mode =
      access == StoreAccess::kRead ? Connection::Mode::kReadOnly : Connection::Mode::kReadWrite;
  auto connection = std::make_unique<Connection>(path, mode, busy_timeout_ms);
  // Checked before anything is changed: SetWriteMode would otherwise turn some other program's
  // database to WAL before it was found not to be a map.
  CheckOurs(*connection);
  if (access == StoreAccess::kWrite) SetWriteMode(*connection);
  // Foreign keys are off by default and set per connection, and the setting has no effect inside a
  // transaction, so it comes before a migration can begin one.
  connection->Exec("PRAGMA foreign_keys = ON");
  CheckLayout(*connection, access);
  return SqliteMapStore(std::move(connection), access);
}

// Makes an empty file, which SQLite takes as a new database, then migrates it from version 0 and
// fills in the sectors as an ordinary batch. The range is tested first, so a bad count leaves no
// file behind.
SqliteMapStore SqliteMapStore::Create(const std::string& path, int sectors, int busy_timeout_ms) {
  if (sectors < 0 || sectors > kMaxSectors)
    throw std::out_of_range("a universe of " + std::to_string(sectors) +
                            " sectors is not 0 to 65535");
  // O_EXCL: an existing file, made by whoever a moment ago, is never touched.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) throw RuntimeError(kAccessDenied, "File already exists", path);
    ThrowFileError(errno, path, FileOp::kWrite);
  }
  ::close(fd);
  // From here on the file is this call's own, so failure may delete it. Unwinding has destroyed
  // the store and its connection by the time the handler runs, so the files are closed when they
  // are removed.
  try {
    auto connection =
        std::make_unique<Connection>(path, Connection::Mode::kReadWrite, busy_timeout_ms);
    SetWriteMode(*connection);
    connection->Exec("PRAGMA foreign_keys = ON");
    Migrate(*connection);
    SqliteMapStore store(std::move(connection), StoreAccess::kWrite);
    store.BeginBatch();
    store.GrowUniverse(sectors);
    store.CommitBatch();
    return store;
  } catch (...) {
    RemoveFiles(path);
    throw;
  }
}

const std::string& SqliteMapStore::Path() const {
  return connection_->file();
}

// Returns false when another program holds the write lock, without waiting for it, and throws for
// other failures. On true the batch is open exactly as after BeginBatch.
bool SqliteMapStore::TryBeginBatch() {
  // The connection's own wait comes back whatever happens.
  struct RestoreWait {
    Connection& connection;
    int ms;
    // Runs on success, on false and on an exception alike. The old wait is saved above, before it
    // is set to 0.
    ~RestoreWait() { connection.SetBusyTimeout(ms); }
  } restore{*connection_, connection_->BusyTimeout()};
  connection_->SetBusyTimeout(0);
  try {
    BeginBatch();
  } catch (const RuntimeError& error) {
    if (error.code() != kLockViolation) throw;
    return false;
  }
  return true;
}

void SqliteMapStore::BeginBatch() {
  if (access_ != StoreAccess::kWrite) throw std::logic_error("the map was opened to read");
  if (in_batch_) throw std::logic_error("a batch is already open");
  // IMMEDIATE: the write lock is taken now, so no later write of the batch finds it taken.
  connection_->Exec("BEGIN IMMEDIATE");
  // Set before the universe is read, because RollbackBatch does nothing while the flag is false
  // and a failed read would leave the transaction open.
  in_batch_ = true;
  try {
    // Read again for each batch, under the write lock: another program may have grown the universe
    // since the last one, and a rolled back batch leaves a number here that was never stored.
    universe_ = SectorCount();
  } catch (...) {
    RollbackBatch();
    throw;
  }
}

void SqliteMapStore::CommitBatch() {
  RequireBatch();
  // The flag stays set until COMMIT has succeeded, so that the handler can still roll back. After
  // a failure the batch is gone and its writes have to be made again in a new one.
  try {
    connection_->Exec("COMMIT");
  } catch (...) {
    RollbackBatch();
    throw;
  }
  in_batch_ = false;
}

// Harmless without a batch and never throws, so the destructor and the error handlers can call it
// whatever the state. The flag goes first, which makes a second call do nothing.
void SqliteMapStore::RollbackBatch() {
  if (!in_batch_) return;
  in_batch_ = false;
  try {
    connection_->Exec("ROLLBACK");
  } catch (...) {
    // SQLite rolls back by itself what it could not finish; nothing of the batch stays.
  }
}

void SqliteMapStore::RequireBatch() const {
  if (!in_batch_) throw std::logic_error("map writes stand in a batch");
}

// Runs one write inside the open batch. An exception, a bad argument included, rolls back the
// whole batch and not just this write, so a caller that catches it must start a new batch; its
// next write would be a std::logic_error. Calls may nest, as when AddPlotStep calls MarkSeen: the
// inner one rolls back and the outer one finds nothing left to undo.
template <typename Write>
void SqliteMapStore::Guarded(Write write) {
  RequireBatch();
  try {
    write(*statements_);
  } catch (...) {
    RollbackBatch();
    throw;
  }
}

// Makes sure that a sector has its row, creating those between as well. With a universe of 5,
// sector 8 adds rows 6, 7 and 8 and sets the universe to 8. Foreign keys need the row before a
// warp, line or report refers to it, and the readers refuse a gap.
void SqliteMapStore::EnsureSector(int sector) {
  CheckSector(sector);
  // Also keeps the insert from running backwards: its recursion yields the first number before it
  // tests the last, so a sector already present would get a row added past the universe.
  if (sector <= universe_) return;
  statements_->add_sectors.Bind(1, universe_ + 1).Bind(2, sector).Run();
  statements_->set_universe.Bind(1, sector).Run();
  universe_ = sector;
}

// Never shrinks: a number at or below the present universe changes nothing, and 0 writes nothing
// at all.
void SqliteMapStore::GrowUniverse(int sectors) {
  Guarded([&](Statements&) {
    if (sectors < 0 || sectors > kMaxSectors)
      throw std::out_of_range("a universe of " + std::to_string(sectors) +
                              " sectors is not 0 to 65535");
    if (sectors > 0) EnsureSector(sectors);
  });
}

namespace {

// Whether a sector's rows already read as `count` rows, the k-th at position k, each
// matching `same(k, row)`: a display shown again writes nothing of its list.
template <typename Same>
bool StoredRowsAre(Statement& query, int sector, std::size_t count, Same same) {
  query.Bind(1, sector);
  std::size_t k = 0;
  bool equal = true;
  while (equal && query.Step()) {
    equal = k < count && query.Int(1) == static_cast<std::int64_t>(k) && same(k, query);
    ++k;
  }
  // The loop may stop early, and the caller goes on to delete from the table this query reads.
  query.Reset();
  return equal && k == count;
}

// The rows of a complete sector's warps: those stored are kept when they go to the same
// sectors in the same order (their source changed at most).
void WriteWarpRows(Statements& s, int sector, std::span<const int> warps, WarpSource source) {
  const std::string_view source_name = NameOf(kSourceNames, source);
  bool same_source = true;
  if (StoredRowsAre(s.stored_warps, sector, warps.size(), [&](std::size_t k, Statement& row) {
        // Noted on the side without making the rows unequal. It counts only when the comparison as
        // a whole succeeds; after a mismatch the rows are rewritten with the new source anyway.
        same_source = same_source && row.Text(2) == source_name;
        return row.Int(0) == warps[k];
      })) {
    if (!same_source) s.set_warp_source.Bind(1, sector).Bind(2, source_name).Run();
    return;
  }
  s.clear_warps.Bind(1, sector).Run();
  // A target listed twice keeps its first place, since the second insert is ignored: 4, 9, 4, 6 is
  // stored as 4, 9, 6 at positions 0, 1 and 3. Readers sort by position and don't need the numbers
  // to be dense.
  for (std::size_t k = 0; k < warps.size(); ++k)
    s.add_warp.Bind(1, sector)
        .Bind(2, warps[k])
        .Bind(3, static_cast<std::int64_t>(k))
        .Bind(4, source_name)
        .Run();
}

// One changed, added or missing line rewrites the sector's whole list, so the positions run from 0
// without a gap. An empty list clears it.
void WriteLineRows(Statements& s, int sector, std::span<const DisplayLine> lines) {
  if (StoredRowsAre(s.stored_lines, sector, lines.size(), [&](std::size_t k, Statement& row) {
        return row.Text(1) == lines[k].Key && row.Text(2) == lines[k].Text;
      }))
    return;
  s.clear_lines.Bind(1, sector).Run();
  for (std::size_t k = 0; k < lines.size(); ++k)
    s.add_line.Bind(1, sector)
        .Bind(2, static_cast<std::int64_t>(k))
        .Bind(3, lines[k].Key)
        .Bind(4, lines[k].Text)
        .Run();
}

// Tests the whole list before the first row is written. Plot steps are refused because a course
// shows one way out of a sector and not all of them.
void CheckWarps(std::span<const int> warps, WarpSource source) {
  if (source == WarpSource::kPlot)
    throw std::invalid_argument("a course plot does not make a sector complete");
  for (const int to : warps) CheckSector(to);
}

// Negative fighters or mines are not tested here; the CHECKs of the table refuse them when the
// statement runs.
void CheckDisplay(const DisplayFacts& display) {
  if (display.NavHaz && (*display.NavHaz < 0 || *display.NavHaz > 100))
    throw std::out_of_range("NavHaz is a percentage");
}

void CheckPort(const std::optional<PortFacts>& port) {
  if (!port) return;
  CheckClass(port->Class);
  CheckPattern(port->Pattern);
}

// The display's facts but its lines, ten parameters from `first` on.
void BindDisplay(Statement& set, int first, const DisplayFacts& display, const SeenAt& at) {
  set.BindTextOrNull(first, display.Region).BindTextOrNull(first + 1, display.Beacon);
  if (const auto& fighters = display.SectorFighters)
    set.Bind(first + 2, fighters->Count)
        .BindTextOrNull(first + 3, fighters->Owner)
        .BindTextOrNull(first + 4, fighters->Mode);
  if (display.Mines) set.Bind(first + 5, *display.Mines);
  if (display.NavHaz) set.Bind(first + 6, *display.NavHaz);
  BindAt(set, first + 7, at);
}

// A port (NULLs and no StarDock for none), seven parameters from `first` on.
void BindPort(Statement& set, int first, const std::optional<PortFacts>& port, const SeenAt& at) {
  // Bound even without a port, as 0, because the stardock column is NOT NULL. Name, class and
  // pattern are left unbound and count on being NULL.
  set.Bind(first + 3, std::int64_t{port && port->StarDock});
  if (port) {
    set.BindTextOrNull(first, port->Name).BindTextOrNull(first + 2, port->Pattern);
    if (port->Class) set.Bind(first + 1, *port->Class);
  }
  BindAt(set, first + 4, at);
}

// A density scan's figures, seven parameters from `first` on.
void BindDensity(Statement& set, int first, const DensityScan& figures, const SeenAt& at) {
  set.Bind(first, figures.Density)
      .Bind(first + 1, figures.WarpCount)
      .Bind(first + 2, figures.NavHaz)
      .Bind(first + 3, std::int64_t{figures.Anomaly});
  BindAt(set, first + 4, at);
}

}  // namespace

// The targets get their rows before the warps are written, since both ends of a warp are foreign
// keys. A sector with an empty list becomes complete with no warps, which is different from one
// whose warps are not known.
void SqliteMapStore::SetComplete(int sector, std::span<const int> warps, WarpSource source,
                                 const SeenAt& at) {
  Guarded([&](Statements& s) {
    CheckWarps(warps, source);
    EnsureSector(sector);
    for (const int to : warps) EnsureSector(to);
    s.mark_complete.Bind(1, sector);
    BindAt(s.mark_complete, 2, at);
    s.mark_complete.Run();
    WriteWarpRows(s, sector, warps, source);
  });
}

// As SetComplete, but the state and the last sighting stay as they are; SetSectorRow can write
// those together with the rest of the row.
void SqliteMapStore::SetWarps(int sector, std::span<const int> warps, WarpSource source) {
  Guarded([&](Statements& s) {
    CheckWarps(warps, source);
    EnsureSector(sector);
    for (const int to : warps) EnsureSector(to);
    WriteWarpRows(s, sector, warps, source);
  });
}

void SqliteMapStore::SetWarpSource(int sector, WarpSource source) {
  Guarded([&](Statements& s) {
    // An empty list, to have just the source tested.
    CheckWarps({}, source);
    // The universe is not grown: a sector above it has no warps, so the update finds no rows.
    CheckSector(sector);
    s.set_warp_source.Bind(1, sector).Bind(2, NameOf(kSourceNames, source)).Run();
  });
}

// Raises an unknown sector to seen and leaves a complete one complete. Places are not compared, so
// the last call wins and sightings have to be written in the order they happened.
void SqliteMapStore::MarkSeen(int sector, const SeenAt& at) {
  Guarded([&](Statements& s) {
    EnsureSector(sector);
    s.mark_seen.Bind(1, sector);
    BindAt(s.mark_seen, 2, at);
    s.mark_seen.Run();
  });
}

// MarkSeen gives both ends their rows before the warp refers to them. If the first sector holds
// warps at positions 0 and 1, the new one gets 2; if the warp is known already or the sector is
// complete, nothing is added.
void SqliteMapStore::AddPlotStep(int from, int to, const SeenAt& at) {
  Guarded([&](Statements& s) {
    CheckSector(to);
    MarkSeen(from, at);
    MarkSeen(to, at);
    s.add_plot_warp.Bind(1, from).Bind(2, to).Run();
  });
}

// Replaces the whole display: a fact missing from this one is stored as NULL and not kept from the
// one before. The state isn't touched, so seen or complete has to be written by another call.
void SqliteMapStore::SetDisplay(int sector, const DisplayFacts& display, const SeenAt& at) {
  Guarded([&](Statements& s) {
    CheckDisplay(display);
    EnsureSector(sector);
    s.set_display.Bind(1, sector);
    BindDisplay(s.set_display, 2, display, at);
    s.set_display.Run();
    WriteLineRows(s, sector, display.Lines);
  });
}

void SqliteMapStore::SetDisplayLines(int sector, std::span<const DisplayLine> lines) {
  Guarded([&](Statements& s) {
    EnsureSector(sector);
    WriteLineRows(s, sector, lines);
  });
}

// Without a port the name, class and pattern become NULL and the StarDock flag 0, so a port shown
// earlier is forgotten.
void SqliteMapStore::SetPort(int sector, const std::optional<PortFacts>& port, const SeenAt& at) {
  Guarded([&](Statements& s) {
    CheckPort(port);
    EnsureSector(sector);
    s.set_port.Bind(1, sector);
    BindPort(s.set_port, 2, port, at);
    s.set_port.Run();
  });
}

// Writes several parts of one sector's row with a single update where the separate setters would
// take one each. A null pointer means that the part is left alone. Warps and display lines are in
// other tables and need SetWarps and SetDisplayLines.
void SqliteMapStore::SetSectorRow(int sector, const SectorRowChanges& changes) {
  Guarded([&](Statements& s) {
    // The places are dereferenced below, so a fact given without one has to be refused first.
    const bool placed = (!changes.Display || changes.DisplayAt) &&
                        (!changes.Port || changes.PortAt) &&
                        (!changes.Density || changes.DensityAt);
    if (!placed) throw std::invalid_argument("a fact of a sector without where it was seen");
    if (changes.Display) CheckDisplay(*changes.Display);
    if (changes.Port) CheckPort(*changes.Port);
    EnsureSector(sector);
    Statement& row = s.set_row;
    row.Bind(1, sector)
        .Bind(2, std::int64_t{changes.Complete})
        .Bind(3, std::int64_t{changes.Seen != nullptr});
    // A part whose flag is 0 leaves its parameters unbound, as the update then keeps the old
    // columns. Complete without Seen makes the sector complete but keeps its last sighting.
    if (changes.Seen) BindAt(row, 4, *changes.Seen);
    row.Bind(7, std::int64_t{changes.Display != nullptr});
    if (changes.Display) BindDisplay(row, 8, *changes.Display, *changes.DisplayAt);
    row.Bind(18, std::int64_t{changes.Port != nullptr});
    if (changes.Port) BindPort(row, 19, *changes.Port, *changes.PortAt);
    row.Bind(26, std::int64_t{changes.Density != nullptr});
    if (changes.Density) BindDensity(row, 27, *changes.Density, *changes.DensityAt);
    row.Run();
  });
}

// Marks the sector seen in any case, which also creates its row. Class, pattern and place are then
// written together if no class is stored; a known name stays as it is.
void SqliteMapStore::SetPortClassIfUnknown(int sector, int port_class, const std::string& pattern,
                                           const SeenAt& at) {
  Guarded([&](Statements& s) {
    CheckClass(port_class);
    CheckPattern(pattern);
    MarkSeen(sector, at);
    s.set_port_class.Bind(1, sector).Bind(2, port_class).BindTextOrNull(3, pattern);
    BindAt(s.set_port_class, 4, at);
    s.set_port_class.Run();
  });
}

void SqliteMapStore::SetPortReport(int sector, int product, const ProductReport& report) {
  Guarded([&](Statements& s) {
    if (product < 0 || product >= kProducts)
      throw std::out_of_range("product " + std::to_string(product) + " is not 0 to 2");
    // Gives the sector its row first, which the report refers to. The insert after it replaces an
    // earlier report of the same product, so there are at most three a sector.
    MarkSeen(sector, report.At);
    Statement& set = s.set_report;
    set.Bind(1, sector)
        .Bind(2, product)
        .Bind(3, std::int64_t{report.Buying})
        .Bind(4, report.Quantity)
        .Bind(5, report.Percent);
    BindAt(set, 6, report.At);
    set.Run();
  });
}

// The figures have no test of their own here: the CHECKs of the table refuse a negative density or
// a NavHaz of 101, and Guarded then rolls back the batch.
void SqliteMapStore::SetDensity(int sector, const DensityScan& figures, const SeenAt& at) {
  Guarded([&](Statements& s) {
    MarkSeen(sector, at);
    s.set_density.Bind(1, sector);
    BindDensity(s.set_density, 2, figures, at);
    s.set_density.Run();
  });
}

void SqliteMapStore::SetCurrentSector(int sector, const std::string& log, std::int64_t line) {
  Guarded([&](Statements& s) {
    // The current sector is a foreign key, so its row must exist. This doesn't mark it as seen.
    EnsureSector(sector);
    s.set_current.Bind(1, sector).Bind(2, log).Bind(3, line).Run();
  });
}

// Stored as given, with no comparison with the time already there; the caller decides which is the
// newest.
void SqliteMapStore::SetNewestTime(const std::string& game_time) {
  Guarded([&](Statements& s) { s.set_newest.BindTextOrNull(1, game_time).Run(); });
}

// Asks the file and not universe_, so it also works outside a batch; inside one it sees the
// batch's own growth. A missing meta row gives -1 and ends as damage together with numbers out of
// range.
int SqliteMapStore::SectorCount() {
  Statement& query = statements_->universe;
  const int universe = query.Step() ? query.Int32(0) : -1;
  query.Reset();
  if (universe < 0 || universe > kMaxSectors) ThrowDamaged(Path());
  return universe;
}

StoredSector SqliteMapStore::ReadSector(int sector) {
  const ReadSnapshot snapshot(*connection_);
  // A number above the universe is the caller's mistake, while a number inside it without a row is
  // damage to the file. Both tests hold against the same snapshot.
  if (sector < 1 || sector > SectorCount())
    throw std::out_of_range("sector " + std::to_string(sector) + " is not in the universe");
  Statements& s = *statements_;
  s.sector.Bind(1, sector);
  if (!s.sector.Step()) {
    s.sector.Reset();
    ThrowDamaged(Path());
  }
  StoredSector one = SectorOf(s.sector, Path());
  s.sector.Reset();
  // This statement sorts by position itself, so the rows need no SortRun, unlike those of
  // all_warps.
  s.warps_of.Bind(1, sector);
  while (s.warps_of.Step()) one.Warps.push_back(WarpOf(s.warps_of, Path()).Warp);
  s.warps_of.Reset();
  s.lines_of.Bind(1, sector);
  while (s.lines_of.Step()) one.Display.Lines.push_back({s.lines_of.Text(1), s.lines_of.Text(2)});
  s.lines_of.Reset();
  s.reports_of.Bind(1, sector);
  while (s.reports_of.Step()) AddReport(one, s.reports_of, Path());
  s.reports_of.Reset();
  return one;
}

namespace {

// A statement stepped through a whole read, reset however the read ends.
class Stepping {
 public:
  explicit Stepping(Statement& query) : query_(query) {}
  ~Stepping() { query_.Reset(); }
  Stepping(const Stepping&) = delete;
  Stepping& operator=(const Stepping&) = delete;
  Statement& operator*() const { return query_; }
  Statement* operator->() const { return &query_; }

 private:
  Statement& query_;
};

// A table of rows by sector (its first column) read beside the sectors, so that each
// sector takes its rows as it comes and the whole map is never held; none when the read
// does not want the table.
class SectorRows {
 public:
  // Stands on the first row at once, so that Of can look at a row before it is taken. Without a
  // query there is never a row, and the loops and the last check pass over it.
  SectorRows(Statement* query, const std::string& file) : query_(query), file_(file) {
    if (query_ != nullptr) more_ = query_->Step();
  }
  ~SectorRows() {
    if (query_ != nullptr) query_->Reset();
  }
  SectorRows(const SectorRows&) = delete;
  SectorRows& operator=(const SectorRows&) = delete;

  // Whether the current row is one of `sector`'s; a row left behind by the sectors before
  // it belongs to no sector of the file, which is damaged.
  bool Of(int sector) const {
    if (!more_) return false;
    // The rows must come in order of sector. With rows for 1, 1 and 3, sector 1 takes two, sector
    // 2 sees 3 and takes none, and sector 3 takes the last. A row for sector 0 is already behind
    // when sector 1 asks.
    const std::int64_t of = query_->Int(0);
    if (of < sector) ThrowDamaged(file_);
    return of == sector;
  }
  const Statement& Row() const { return *query_; }
  void Next() { more_ = query_->Step(); }
  // After the last sector: a row still there belongs to no sector either.
  void CheckAllTaken() const {
    if (more_) ThrowDamaged(file_);
  }

 private:
  Statement* query_;
  const std::string& file_;
  bool more_ = false;
};

// Every warp row in each sector's stored order, in one snapshot.
std::vector<WarpRow> OrderedWarpRows(Connection& connection, Statement& all_warps) {
  const ReadSnapshot snapshot(connection);
  const Stepping query(all_warps);
  std::vector<WarpRow> rows;
  std::size_t run = 0;
  while (query->Step()) {
    WarpRow row = WarpOf(*query, connection.file());
    if (!rows.empty() && row.Warp.From != rows.back().Warp.From) {
      // The finished sector is sorted before the first row of the next one is added. For rows from
      // 1, 1 and 2, the third row sorts the first two and starts a new run at 2.
      SortRun(rows, run);
      run = rows.size();
    }
    rows.push_back(row);
  }
  // The last sector has no successor to trigger its sort.
  SortRun(rows, run);
  return rows;
}

}  // namespace

// Walks the sectors and up to three child tables side by side, all ordered by sector, and holds
// one sector at a time. Damage may show only after some sectors were visited, so a caller must
// drop what it gathered if this throws.
void SqliteMapStore::ForEachSector(const SectorFacts& wanted,
                                   const std::function<void(StoredSector&)>& visit) {
  const ReadSnapshot snapshot(*connection_);
  const int count = SectorCount();
  Statements& s = *statements_;
  // Prepared for the read: which columns it takes depends on what is wanted.
  Statement query(*connection_, SectorSelect(wanted) + "ORDER BY number");
  // Declared after the snapshot, as are the three below, so they are reset before its COMMIT; a
  // statement still being stepped would keep the read transaction open.
  const Stepping sectors(query);
  SectorRows warps(wanted.Warps ? &s.all_warps : nullptr, Path());
  SectorRows lines(wanted.Rest ? &s.all_lines : nullptr, Path());
  SectorRows reports(wanted.Reports ? &s.all_reports : nullptr, Path());
  std::vector<WarpRow> warp_rows;
  int number = 0;
  while (sectors->Step()) {
    StoredSector sector = SectorOf(*sectors, Path());
    // Every sector of the universe has its row, numbered from 1 without a gap.
    if (++number > count || sector.Number != number) ThrowDamaged(Path());
    warp_rows.clear();
    for (; warps.Of(number); warps.Next()) warp_rows.push_back(WarpOf(warps.Row(), Path()));
    SortRun(warp_rows, 0);
    sector.Warps.reserve(warp_rows.size());
    for (const WarpRow& row : warp_rows) sector.Warps.push_back(row.Warp);
    for (; lines.Of(number); lines.Next())
      sector.Display.Lines.push_back({lines.Row().Text(1), lines.Row().Text(2)});
    for (; reports.Of(number); reports.Next()) AddReport(sector, reports.Row(), Path());
    // The sector is the visitor's to move from, as ReadAll does. A visitor must not call AllWarps
    // or ReadKnownWarps during a read that wants warps, as they step the same statement.
    visit(sector);
  }
  // Too many rows or a gap stop the loop above; this catches rows missing at the end.
  if (number != count) ThrowDamaged(Path());
  warps.CheckAllTaken();
  lines.CheckAllTaken();
  reports.CheckAllTaken();
}

std::vector<StoredSector> SqliteMapStore::ReadAll() {
  std::vector<StoredSector> sectors;
  ForEachSector(SectorFacts::All(),
                [&sectors](StoredSector& sector) { sectors.push_back(std::move(sector)); });
  return sectors;
}

std::vector<StoredWarp> SqliteMapStore::AllWarps() {
  std::vector<StoredWarp> warps;
  for (const WarpRow& row : OrderedWarpRows(*connection_, statements_->all_warps))
    warps.push_back(row.Warp);
  return warps;
}

MapStats SqliteMapStore::Counts() {
  const ReadSnapshot snapshot(*connection_);
  MapStats stats;
  stats.Sectors = SectorCount();
  Statements& s = *statements_;
  // Starts at zero because a state no sector has gives no row in the grouped count.
  std::array<int, std::size(kStateNames)> of_state{};
  while (s.state_counts.Step()) {
    const auto state = Parse<KnownState>(kStateNames, s.state_counts.Text(0), Path());
    of_state[static_cast<std::size_t>(state)] = s.state_counts.Int32(1);
  }
  s.state_counts.Reset();
  // Every sector of the universe has its row, so the states add up to it.
  if (of_state[0] + of_state[1] + of_state[2] != stats.Sectors) ThrowDamaged(Path());
  stats.Seen = of_state[static_cast<std::size_t>(KnownState::Seen)];
  stats.Complete = of_state[static_cast<std::size_t>(KnownState::Complete)];
  while (s.class_counts.Step()) {
    const int port_class = s.class_counts.Int32(0);
    if (port_class < 0 || port_class >= kPortClasses) ThrowDamaged(Path());
    const int ports = s.class_counts.Int32(1);
    stats.PortsOfClass[static_cast<std::size_t>(port_class)] = ports;
    // The sum covers complete sectors with a known class, as the query does; a port with just a
    // name, or in a sector merely seen, is not in it.
    stats.PortsTotal += ports;
  }
  s.class_counts.Reset();
  return stats;
}

// Packs the warps of all sectors into one array, with Start marking where each sector's begin.
// Counts of 2, 0 and 3 give Start 0, 2, 2, 5, so sector 3 has the warps at indexes 2 to 4, and a
// sector without warps has an equal start and end.
KnownWarps SqliteMapStore::ReadKnownWarps() {
  const ReadSnapshot snapshot(*connection_);
  const auto count = static_cast<std::size_t>(SectorCount());
  Statements& s = *statements_;
  KnownWarps known;
  known.States.reserve(count);
  while (s.states.Step()) {
    known.States.push_back(Parse<KnownState>(kStateNames, s.states.Text(1), Path()));
    // States has no sector numbers of its own, so its index has to be the number less one. A gap
    // would shift the states of all later sectors.
    if (known.States.size() > count ||
        s.states.Int(0) != static_cast<std::int64_t>(known.States.size())) {
      s.states.Reset();
      ThrowDamaged(Path());
    }
  }
  s.states.Reset();
  if (known.States.size() != count) ThrowDamaged(Path());
  // The rows come by sector, so each sector's warps follow the last one's.
  std::vector<std::int32_t> warps_of(count);
  bool plotted = false;
  for (const auto& [warp, position] : OrderedWarpRows(*connection_, s.all_warps)) {
    ++warps_of[IndexOf(warp.From, count, Path())];
    known.Warps.push_back(warp.To);
    known.PlotOnly.push_back(warp.Source == WarpSource::kPlot ? 1 : 0);
    plotted = plotted || warp.Source == WarpSource::kPlot;
  }
  // An empty PlotOnly says that no warp is a plot step; otherwise it runs parallel to Warps.
  if (!plotted) known.PlotOnly.clear();
  known.Start.reserve(count + 1);
  known.Start.push_back(0);
  for (const std::int32_t warps : warps_of) known.Start.push_back(known.Start.back() + warps);
  return known;
}

KnownWarps SqliteMapStore::ReadKnownWarps(const SectorFacts& wanted,
                                          const std::function<void(StoredSector&)>& visit) {
  // Held over both reads, whose own snapshots then join it. Without it a batch committed between
  // them could show the visitor sectors that the warps don't know.
  const ReadSnapshot snapshot(*connection_);
  KnownWarps known = ReadKnownWarps();
  ForEachSector(wanted, visit);
  return known;
}

std::optional<CurrentSector> SqliteMapStore::Current() {
  Statement& query = statements_->current;
  std::optional<CurrentSector> current;
  // A NULL sector means that no prompt was seen yet, and gives no value.
  if (query.Step() && !query.IsNull(0))
    current = CurrentSector{query.Int32(0), query.Text(1), query.Int(2)};
  query.Reset();
  return current;
}

std::string SqliteMapStore::NewestTime() {
  Statement& query = statements_->newest;
  std::string newest = query.Step() ? query.Text(0) : std::string();
  query.Reset();
  return newest;
}

std::vector<std::uint8_t> SqliteMapStore::Serialized() {
  sqlite3_int64 size = 0;
  // SQLite allocates the image, so it is copied and given back with sqlite3_free. Just the main
  // database is in it, not a reader's temporary objects.
  unsigned char* bytes = sqlite3_serialize(connection_->handle(), "main", &size, 0);
  if (bytes == nullptr) connection_->Fail(SQLITE_NOMEM);
  std::vector<std::uint8_t> copy(bytes, bytes + size);
  sqlite3_free(bytes);
  return copy;
}

}  // namespace quarnel::sqlite_map
