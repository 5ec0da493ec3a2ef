// The database that export, import and map work on: the file that --db names, its 4000
// records read at once, and the one place where the import writes into it. A small stand-in
// for the way every command opens its database; the rule for --db is the commands' own.
#pragma once

#include <optional>
#include <string>

#include "commands/known_graph.h"
#include "commands/warp_data.h"

namespace quarnel {

// The database file for --db: an argument holding "/" or ending in ".DAT" (any case) is a
// file; another is a name of the catalogue MapRef.Dat, compared in capitals; without --db,
// the catalogue's only database. A name the catalogue lacks, a missing catalogue, or
// several databases without --db are usage errors.
std::string ExchangeDatabaseFile(const std::optional<std::string>& db);

// The 4000 records of the file; a short file is run-time error 100.
SectorTable ReadSectorTable(const std::string& file);

// Merges the warp data into the file: reads it, merges (MergeWarpData) and writes each
// sector that became complete back in place, record by record, never replacing the file,
// so that a program holding it open keeps seeing the same file.
WarpDataMerge ImportWarpDataInto(const std::string& file, const WarpData& data);

}  // namespace quarnel
