// The join's rule: what one database knows that another does not, copied record for record.
#pragma once

#include "database/database_stats.h"
#include "database/progress.h"
#include "database/sector_record.h"
#include "platform/record_file.h"

namespace quarnel {

// A source record replaces the destination's when the destination does not know the
// sector completely and the source does (AllInfo 1), with its port line read.
bool JoinRuleHolds(const SectorRecord& source, const SectorRecord& destination);

// Writes into `destination` every record of `source` that the rule lets in, all 32 bytes
// as the source holds them, then counts `stats` afresh from the destination. Both files are
// open and locked by the caller (the source shared, the destination exclusive) and must
// hold all 4000 sectors: a shorter one is error 100 before anything is written. `block` is
// called after every 80 records of the copy; the recount shows no progress.
void JoinDatabases(RecordFile& source, RecordFile& destination, DatabaseStats& stats,
                   const BlockProgress& block = {});

}  // namespace quarnel
