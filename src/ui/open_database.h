// The current database: creating and opening its file, the statistics compiled from it,
// and the header line that names it.
#pragma once

#include "ui/session.h"

namespace quarnel {

void ClearStats(Session& s);
// Opens the current entry's file and compiles its statistics, or creates it blank when it
// does not exist; then draws the header line. The file is left open in s.Database.
void OpenCurrentDatabase(Session& s);
// Opens the existing file and adds the counts of its 4000 records to s.Stats, under a
// shared lock.
void CompileStats(Session& s);
// Creates the file with 4000 blank records and opens it; the statistics are not touched.
// A file that another program made meanwhile is compiled instead.
void CreateBlankDatabase(Session& s);
// Creates the entry's file whole with 4000 blank records, under its progress window, and
// leaves it closed; false when a file of that name exists (it is left alone).
bool WriteBlankDatabase(Screen& screen, const MapRefEntry& entry);

// Closes the current database file. A file deleted or renamed away while it was open is
// first written back under its name, whole, so that what it holds is not lost; a name that
// another file has taken meanwhile is left alone.
void CloseCurrentDatabase(Session& s);
// The same write-back with the file left open (on the file written back), for an
// operation about to write into it.
void KeepCurrentDatabaseNamed(Session& s);
// "Current Database:NAME.DAT     Description:..." centred on row 2.
void DrawHeaderLine(Session& s);

// The statistics rule for one record, shared by the compile and the join's recount.
void CountRecord(DatabaseStats& stats, const SectorRecord& record);

}  // namespace quarnel
