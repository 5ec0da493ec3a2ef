/*
 * Holds the SQL that builds the map's tables step by step, and the SQL that lets a reader see a
 * layout 1 file as layout 2. A writer runs the steps whose version is above the file's, so an
 * empty file gets both and a layout 1 file just the second. A reader, which may not do that, runs
 * the text from ReadAsCurrentSql() on its own connection. Both ways end at the same table and
 * column names, so one set of queries serves either.
 */
#include "database/sqlite_map_schema.h"

namespace quarnel::sqlite_map {

namespace {

// The meta row inserted at the end, with universe 0 and no sector rows yet, is what lets later
// updates of meta go without a WHERE. The CHECK lists of states and sources hold the same words
// the store turns into enum values, so a new word has to be added in both places.
constexpr std::string_view kLayout1 = R"sql(
CREATE TABLE meta (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  universe INTEGER NOT NULL CHECK (universe BETWEEN 0 AND 65535),
  newest_time TEXT,
  current_sector INTEGER REFERENCES sectors (number),
  current_log TEXT,
  current_line INTEGER
);
CREATE TABLE sectors (
  number INTEGER PRIMARY KEY CHECK (number BETWEEN 1 AND 65535),
  state TEXT NOT NULL DEFAULT 'unknown' CHECK (state IN ('unknown', 'seen', 'complete')),
  region TEXT,
  beacon TEXT,
  port_name TEXT,
  port_class INTEGER CHECK (port_class BETWEEN 0 AND 9),
  port_pattern TEXT CHECK (port_pattern GLOB '[BS][BS][BS]'),
  stardock INTEGER NOT NULL DEFAULT 0 CHECK (stardock IN (0, 1)),
  fighters INTEGER CHECK (fighters >= 0),
  fighters_owner TEXT,
  fighters_mode TEXT,
  mines INTEGER CHECK (mines >= 0),
  navhaz INTEGER CHECK (navhaz BETWEEN 0 AND 100),
  seen_log TEXT, seen_line INTEGER, seen_time TEXT,
  display_log TEXT, display_line INTEGER, display_time TEXT,
  port_log TEXT, port_line INTEGER, port_time TEXT
);
CREATE TABLE warps (
  from_sector INTEGER NOT NULL REFERENCES sectors (number),
  to_sector INTEGER NOT NULL REFERENCES sectors (number),
  position INTEGER NOT NULL CHECK (position >= 0),
  source TEXT NOT NULL CHECK (source IN ('display', 'dump', 'plot', 'import')),
  PRIMARY KEY (from_sector, to_sector)
) WITHOUT ROWID;
CREATE TABLE sector_lines (
  sector INTEGER NOT NULL REFERENCES sectors (number),
  position INTEGER NOT NULL CHECK (position >= 0),
  key TEXT NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (sector, position)
) WITHOUT ROWID;
INSERT INTO meta (id, universe) VALUES (1, 0);
)sql";

// Rows that exist already read NULL in the added columns, and a NULL passes a CHECK. A NOT NULL
// column would need a default to be added this way.
constexpr std::string_view kLayout2 = R"sql(
ALTER TABLE sectors ADD COLUMN density INTEGER CHECK (density >= 0);
ALTER TABLE sectors ADD COLUMN density_warps INTEGER CHECK (density_warps >= 0);
ALTER TABLE sectors ADD COLUMN density_navhaz INTEGER CHECK (density_navhaz BETWEEN 0 AND 100);
ALTER TABLE sectors ADD COLUMN anomaly INTEGER CHECK (anomaly IN (0, 1));
ALTER TABLE sectors ADD COLUMN density_log TEXT;
ALTER TABLE sectors ADD COLUMN density_line INTEGER;
ALTER TABLE sectors ADD COLUMN density_time TEXT;
CREATE TABLE port_reports (
  sector INTEGER NOT NULL REFERENCES sectors (number),
  product INTEGER NOT NULL CHECK (product BETWEEN 0 AND 2),
  buying INTEGER NOT NULL CHECK (buying IN (0, 1)),
  quantity INTEGER NOT NULL CHECK (quantity >= 0),
  percent INTEGER NOT NULL CHECK (percent >= 0),
  seen_log TEXT, seen_line INTEGER, seen_time TEXT,
  PRIMARY KEY (sector, product)
) WITHOUT ROWID;
)sql";

// Layout 1 read as layout 2 by a reader, which may not write the file: the connection's own
// temporary view and table stand in front of the file's, without the density figures and
// the reports that layout 1 never held.
constexpr std::string_view kReadLayout1 = R"sql(
CREATE TEMP VIEW sectors AS SELECT
  number, state, region, beacon, port_name, port_class, port_pattern, stardock, fighters,
  fighters_owner, fighters_mode, mines, navhaz, seen_log, seen_line, seen_time, display_log,
  display_line, display_time, port_log, port_line, port_time,
  NULL AS density, NULL AS density_warps, NULL AS density_navhaz, NULL AS anomaly,
  NULL AS density_log, NULL AS density_line, NULL AS density_time
FROM main.sectors;
CREATE TEMP TABLE port_reports (
  sector INTEGER NOT NULL,
  product INTEGER NOT NULL,
  buying INTEGER NOT NULL,
  quantity INTEGER NOT NULL,
  percent INTEGER NOT NULL,
  seen_log TEXT, seen_line INTEGER, seen_time TEXT,
  PRIMARY KEY (sector, product)
) WITHOUT ROWID;
)sql";

// Run in this order: step 2 alters a table that step 1 makes.
constexpr Migration kMigrations[] = {{1, kLayout1}, {2, kLayout2}};
// Raising the schema version without adding its step, or the reverse, stops the build.
static_assert(std::size(kMigrations) == kSchemaVersion);

}  // namespace

std::span<const Migration> Migrations() {
  return kMigrations;
}

// For version 0 the text is empty, and the store then refuses to read the file.
std::string_view ReadAsCurrentSql(std::int64_t version) {
  return version == 1 ? kReadLayout1 : std::string_view();
}

}  // namespace quarnel::sqlite_map
