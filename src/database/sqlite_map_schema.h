// The tables of a later-game map file (SQLite), as a player querying it with the sqlite3
// shell sees them. The file says what it is in its header: application_id 0x51524E4C and
// user_version, the layout's version. A file of an older layout is brought up to date by
// the migrations below, applied in order in one transaction; a newer one is refused.
//
// Layout 2 (the program's):
//
//   meta            one row (id 1)
//     universe        INTEGER  the sectors of the universe, 0 to 65,535; grows to the
//                              largest sector seen and never shrinks
//     newest_time     TEXT     the newest game time seen, as the game wrote it, or NULL
//     current_sector  INTEGER  the player's sector at the last prompt, or NULL
//     current_log     TEXT     the log of that prompt, and
//     current_line    INTEGER  its line (from 1)
//   sectors         one row per sector 1 to universe
//     number          INTEGER PRIMARY KEY
//     state           TEXT     'unknown', 'seen' or 'complete' (its warps are known)
//     region          TEXT     the display's "in" text ("The Federation.", ...)
//     beacon          TEXT
//     port_name       TEXT     NULL with port_class NULL: no port known
//     port_class      INTEGER  0 to 9
//     port_pattern    TEXT     a letter a product (fuel ore, organics, equipment): B buys,
//                              S sells ("BSB")
//     stardock        INTEGER  1 at the StarDock
//     fighters        INTEGER  the display's fighters, their owner ("yours", a player, a
//     fighters_owner  TEXT     corporation) and their mode ("Defensive", ...), or NULL
//     fighters_mode   TEXT
//     mines           INTEGER
//     navhaz          INTEGER  percent
//     density         INTEGER  the density scan's figures, or NULL
//     density_warps   INTEGER
//     density_navhaz  INTEGER  percent
//     anomaly         INTEGER  0 or 1
//     X_log, X_line, X_time    where a fact was last seen, for X = seen (any sighting),
//                              display (region, beacon, hazards, lines), port, density:
//                              the log's name, its line, and the last game time the log
//                              showed before it (NULL when none); never the machine's clock
//   warps           the known warps; PRIMARY KEY (from_sector, to_sector)
//     from_sector, to_sector  INTEGER  REFERENCES sectors
//     position        INTEGER  its place in the order it was learned in (the display's
//                              order for a display), from 0
//     source          TEXT     'display', 'dump' (the computer's interrogation), 'plot'
//                              (a course plot: the sector is not complete), 'import'
//   sector_lines    every other keyed line of a sector's last display; PRIMARY KEY
//                   (sector, position)
//     sector          INTEGER  REFERENCES sectors
//     position        INTEGER  from 0, in the display's order
//     key             TEXT     the key without its colon ("Planets", "Traders", ...)
//     text            TEXT     the line's text, continuation lines joined to it
//   port_reports    the last report per product; PRIMARY KEY (sector, product)
//     sector          INTEGER  REFERENCES sectors
//     product         INTEGER  0 fuel ore, 1 organics, 2 equipment
//     buying          INTEGER  1 buying, 0 selling
//     quantity        INTEGER
//     percent         INTEGER  of the port's maximum
//     seen_log, seen_line, seen_time   where the report was seen
//
// Layout 1 lacked the density columns and port_reports; a program that only reads such a
// file reads it as it is, without them, and leaves it unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quarnel::sqlite_map {

// "QRNL": what marks a file as a map of this program, beside SQLite's own header.
inline constexpr std::int32_t kApplicationId = 0x51524E4C;
inline constexpr int kSchemaVersion = 2;

// The step from layout Version - 1 to Version: fixed SQL, run inside the migration's
// transaction.
struct Migration {
  int Version;
  std::string_view Sql;
};

// Every step, from an empty file (version 0) to kSchemaVersion, in order.
std::span<const Migration> Migrations();

// For a reader of a file of an older layout `version`, which may not bring it up to date:
// fixed SQL making temporary objects of its connection's own that show the file as the
// program's layout, what the older one lacks empty; "" where there is none.
std::string_view ReadAsCurrentSql(std::int64_t version);

}  // namespace quarnel::sqlite_map
