// The files of the commands: which database --db (or QUARNEL_DB) names, the catalogue's
// databases in the current directory, and the opening of every file a command reads or
// writes. All opening goes through this module so that each file is taken with the lock
// its use needs: shared while a command reads, exclusive while the analysis writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/known_graph.h"
#include "commands/warp_data.h"
#include "database/map_database.h"
#include "platform/file_lock.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace quarnel {

// The databases of MapRef.Dat in the current directory as the model reads them (the slots
// in use up to the first free one, under the catalogue's shared lock). A missing catalogue
// is a UsageError; one shorter than ten slots is run-time error 100, one kept locked by
// another program through the wait error 33.
std::vector<CatalogueDatabase> ReadCatalogueDatabases();

// A --db value that names a file rather than a catalogue entry: it holds "/" or ends in
// ".DAT" in any case.
bool IsDatabasePath(std::string_view db);

// The database file that `db` chooses among the catalogue's databases: the path itself,
// the one whose name matches (in capitals, trailing spaces dropped, as the program keeps
// names), or without `db` the only one. UsageError for an unknown name, for an empty
// catalogue and, without `db`, for several databases (naming them).
std::string ChooseDatabaseFile(const std::optional<std::string>& db,
                               const std::vector<CatalogueDatabase>& catalogue);
// The same, reading the catalogue only when `db` is not a path.
std::string ChooseDatabaseFile(const std::optional<std::string>& db);

enum class FileUse { Read, Write };

// Opens a record file for a command: the one place where the commands take their lock on
// it, shared for Read and exclusive for Write, held until the file is closed. A lock that
// another program keeps through the wait is run-time error 33.
void OpenCommandFile(RecordFile& file, const std::string& name, FileUse use,
                     int wait_ms = kLockWaitMs);

// The 4000 records of a database file, read whole under a shared lock; a shorter file is
// run-time error 100.
SectorTable ReadSectorTable(const std::string& name);
// The same from a file already open.
SectorTable ReadSectorTable(RecordFile& file);

// Merges the warp data into the database file: reads it under the exclusive lock, merges
// (MergeWarpData) and writes each sector that became complete back in place, record by
// record, never replacing the file, so that a program holding it open keeps seeing it.
WarpDataMerge ImportWarpDataInto(const std::string& name, const WarpData& data);

// Opens a capture log for reading ("-" is standard input); a log that cannot be read is a
// run-time error.
void OpenLog(TextFile& log, const std::string& name);

}  // namespace quarnel
