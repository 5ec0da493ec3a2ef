// The state of one run of the program that the database, the parser, the browser and the
// join share: the current database, its statistics and its open file. The shell creates
// one Session at start-up and hands it to them by reference.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "database/map_ref_entry.h"
#include "database/sector_record.h"
#include "platform/record_file.h"
#include "screen/screen.h"
#include "widgets/widgets.h"

namespace quarnel {

// Counters over the records of the current database. 32-bit in memory so that they
// cannot wrap; the catalogue stores the class counts as 16-bit.
struct DatabaseStats {
  std::array<std::int32_t, 4> PortsOfClass{};  // complete sectors with a port of class c
  std::int32_t PortsTotal = 0;                 // complete sectors with a port of class 0..3
  std::int32_t SectorsWithAllInfo = 0;         // complete sectors
  std::int32_t SectorsWithNotAllInfo = 0;      // seen sectors (port name, not complete)
  friend bool operator==(const DatabaseStats&, const DatabaseStats&) = default;
};

struct Session {
  Session(Screen& s, Widgets& w) : screen(s), widgets(w) {}

  Screen& screen;
  Widgets& widgets;

  MapRefEntry CurrentEntry;
  std::int16_t CurrentSlot = 0;
  std::int16_t DatabaseCount = 0;
  bool StartingUp = false;

  DatabaseStats Stats;

  // The current database file, open from the end of start-up to the end of the run.
  RecordFile Database{kSectorRecordSize};

  // The summary panel's refresh, installed by the shell (the join calls it).
  std::function<void()> ShowSummaryNumbers;
};

}  // namespace quarnel
