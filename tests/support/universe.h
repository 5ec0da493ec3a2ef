// Small hand-made universes for the map-query tests: the 4000 records of a database, blank
// but for the sectors a test describes, and the views the front door gives of them.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "database/classic_map_database.h"
#include "database/sector_record.h"
#include "map/known_graph.h"

namespace quarnel::test {

// The records of a classic database, sector n at n - 1.
using SectorTable = std::vector<SectorRecord>;

// The records as the classic database gives them, sector n at n - 1.
inline std::vector<SectorView> ViewsOf(std::span<const SectorRecord> records) {
  std::vector<SectorView> views;
  views.reserve(records.size());
  for (std::size_t at = 0; at < records.size(); ++at)
    views.push_back(ViewOfRecord(static_cast<int>(at + 1), records[at]));
  return views;
}

// The known graph of the records.
inline KnownGraph GraphOf(std::span<const SectorRecord> records) {
  return KnownGraph(ViewsOf(records));
}

struct Universe {
  SectorTable table = SectorTable(kSectorCount);

  SectorRecord& At(int sector) { return table.at(static_cast<std::size_t>(sector - 1)); }

  // A complete sector with these warps in its slots (0 for the rest) and a port.
  Universe& Complete(int sector, std::initializer_list<int> warps, int port_class = 4,
                     const std::string& name = "None") {
    SectorRecord& r = At(sector);
    r.AllInfo = 1;
    r.PortClass = static_cast<std::uint8_t>(port_class);
    r.PortName = PortNameText::Padded(name);
    r.Warps = {};
    std::size_t slot = 0;
    for (const int warp : warps) r.Warps.at(slot++) = static_cast<std::int16_t>(warp);
    return *this;
  }

  // A sector seen with its port, not complete; `warps` stand in its slots all the same,
  // as a record written elsewhere might hold them.
  Universe& Seen(int sector, int port_class, const std::string& name,
                 std::initializer_list<int> warps = {}) {
    Complete(sector, warps, port_class, name);
    At(sector).AllInfo = 0;
    return *this;
  }

  std::vector<SectorView> Views() const { return ViewsOf(table); }
  KnownGraph Graph() const { return GraphOf(table); }
};

}  // namespace quarnel::test
