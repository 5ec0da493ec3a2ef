// A small classic map for the server's tests, written into the test's scratch directory:
//
//   1 Sol (class 0)  -> 2 3 4       4 5 6 never seen: the frontier
//   2 "A<b>&c" (1)   -> 1 3 5       7 seen only
//   3 Beta (2)       -> 1 2 6
#pragma once

#include <map>
#include <string>
#include <vector>

#include "database/sector_record.h"
#include "support/database_files.h"

namespace quarnel::test {

inline SectorRecord CompleteWith(std::uint8_t port_class, const std::string& name,
                                 std::vector<std::int16_t> warps) {
  SectorRecord record = Complete(port_class, name);
  record.Warps = {};
  for (std::size_t i = 0; i < warps.size(); ++i) record.Warps[i] = warps[i];
  return record;
}

inline std::map<int, SectorRecord> SmallMap() {
  return {{1, CompleteWith(0, "Sol", {2, 3, 4})},
          {2, CompleteWith(1, "A<b>&c", {1, 3, 5})},
          {3, CompleteWith(2, "Beta", {1, 2, 6})},
          {7, Seen(2, "Seen")}};
}

}  // namespace quarnel::test
