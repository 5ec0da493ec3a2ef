// The current database of a run: its catalogue slot, the number of databases, its
// statistics and its open file. Plain state: the program's session holds one, and the
// operations that keep the file work on it without a screen.
#pragma once

#include <cstdint>

#include "database/database_stats.h"
#include "database/map_ref_entry.h"
#include "database/sector_record.h"
#include "platform/record_file.h"

namespace quarnel {

struct CurrentDatabase {
  MapRefEntry CurrentEntry;
  std::int16_t CurrentSlot = 0;  // record number of CurrentEntry's slot, 0 to 9
  std::int16_t DatabaseCount = 0;
  bool StartingUp = false;  // while the database is chosen at start-up

  DatabaseStats Stats;

  // The current database file, open from the end of start-up to the end of the run.
  RecordFile Database{kSectorRecordSize};
};

void ClearStats(CurrentDatabase& current);

// Closes the current database file. A file deleted or renamed away while it was open is
// first written back under its name, whole, so that what it holds is not lost; a name that
// another file has taken meanwhile is left alone.
void CloseCurrentDatabase(CurrentDatabase& current);
// The same write-back with the file left open (on the file written back), for an
// operation about to write into it.
void KeepCurrentDatabaseNamed(CurrentDatabase& current);

}  // namespace quarnel
