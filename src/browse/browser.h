// Main-menu item 2: a scrolling view of the complete sectors of the current database, one
// per row in ascending order, in a window of 16 list rows. Only the row that comes into view
// is read and drawn; the database is never written.
#pragma once

#include <cstdint>
#include <functional>

#include "database/sector_record.h"
#include "screen/screen.h"
#include "ui/session.h"

namespace quarnel {

// Browses s.Database, which holds s.Stats.SectorsWithAllInfo complete records.
void BrowseSectors(Session& s);

// The browser over any source of records: `read` gives record r (0 to 3999), sector r + 1.
// BrowseSectors(Session&) reads the current database file through it, one positioned read
// per call; tests pass a reader that counts.
using SectorReader = std::function<SectorRecord(int record)>;
void BrowseSectors(Screen& screen, std::int32_t complete_sectors, const SectorReader& read);

}  // namespace quarnel
