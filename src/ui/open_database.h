// Opening the current database on the screen: creating its file or compiling its
// statistics under a progress window, and the header line that names it.
#pragma once

#include "ui/session.h"

namespace quarnel {

// Closes the file open before (CloseCurrentDatabase), then opens the current entry's file
// and compiles its statistics, or creates it blank when it does not exist; then draws the
// header line. The file is left open in s.Database.
void OpenCurrentDatabase(Session& s);
// Whenever another database becomes current, and when the statistics are to be had afresh
// from the file: ClearStats, OpenCurrentDatabase (which closes the file first) and the
// summary panel.
void ReopenCurrentDatabase(Session& s);
// Closes the file open before, opens the existing file and adds the counts of its 4000
// records to s.Stats, under a shared lock.
void CompileStats(Session& s);
// Creates the file with 4000 blank records and opens it; the statistics are not touched.
// A file that another program made meanwhile is compiled instead.
void CreateBlankDatabase(Session& s);
// Creates the entry's file whole with 4000 blank records, under its progress window, and
// leaves it closed; false when a file of that name exists (it is left alone).
bool WriteBlankDatabase(Screen& screen, const MapRefEntry& entry);

// "Current Database:NAME.DAT     Description:..." centred on row 2.
void DrawHeaderLine(Session& s);

}  // namespace quarnel
