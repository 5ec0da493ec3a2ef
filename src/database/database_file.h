// A database file as a whole: a new one written blank, one read for its statistics or all
// its records, and the check that a file holds every sector. The progress callbacks are
// called before records 80, 160, ..., 4000 are handled: 50 blocks.
#pragma once

#include <string>
#include <vector>

#include "database/database_stats.h"
#include "database/progress.h"
#include "database/sector_record.h"
#include "platform/record_file.h"

namespace quarnel {

// Creates `name` whole with 4000 blank records and leaves it closed; false when a file of
// that name exists (it is left alone, and opening it tells whether it can be used).
bool WriteBlankDatabase(const std::string& name, const BlockProgress& block = {});

// Reads the 4000 records from the file's current position on, one after another, and adds
// their counts to `stats`; the file is left after the last one. A short file is error 100.
void CompileStatsFrom(RecordFile& file, DatabaseStats& stats, const BlockProgress& block = {});

// All 4000 records, read at once from record 0; sector n at n - 1. A short file is error
// 100.
std::vector<SectorRecord> ReadAllSectors(RecordFile& file);

// Error 100 unless the file holds all 4000 records: for an operation that must not start
// on a short file.
void RequireWholeDatabase(const RecordFile& file);

}  // namespace quarnel
