// The current database: creating and opening its file, the statistics compiled from it,
// and the header line that names it.
#pragma once

#include "database/session.h"

namespace quarnel {

void ClearStats(Session& s);
// Opens the current entry's file and compiles its statistics, or creates it blank when it
// does not exist; then draws the header line. The file is left open in s.Database.
void OpenCurrentDatabase(Session& s);
// Opens the existing file and adds the counts of its 4000 records to s.Stats.
void CompileStats(Session& s);
// Creates the file with 4000 blank records and opens it; the statistics are not touched.
void CreateBlankDatabase(Session& s);
// "Current Database:NAME.DAT     Description:..." centred on row 2.
void DrawHeaderLine(Session& s);

// The statistics rule for one record, shared by the compile and the join's recount.
void CountRecord(DatabaseStats& stats, const SectorRecord& record);

}  // namespace quarnel
